#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tuningtest
{

inline std::filesystem::path factoryTunings()
{
    // tests/data -> the source root. Not from __FILE__: a compiler cache may make that path relative to
    // the build folder, which is not where the tests run.
    return std::filesystem::path(ZEZI_TEST_DATA_DIR).parent_path().parent_path() / "plugin" / "resources" /
           "tunings";
}

inline std::string factoryFile(const std::string& name)
{
    return (factoryTunings() / name).string();
}

// A scratch folder under the test run's home, which the test main makes and removes.
inline std::filesystem::path scratch(const std::string& name)
{
    const char* home = std::getenv("HOME");
    auto dir = std::filesystem::path(home != nullptr ? home : "/tmp") / "tuning-tests";
    std::filesystem::create_directories(dir);
    return dir / name;
}

inline std::string writeScratch(const std::string& name, const std::string& contents)
{
    const auto path = scratch(name);
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
}

} // namespace tuningtest
