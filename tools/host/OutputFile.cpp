/*
 * Passes writes on to a QMFileWriter and turns its failed status into a HostError. Construction,
 * write and finish check that status straight after acting, so an error stops the caller at that
 * step. A caller writes, may rewind and write again, and ends with finish.
 */
#include "OutputFile.h"

#include "HostError.h"

#include "processor/state/QMFileWriter.h"

namespace zezi::host
{
OutputFile::OutputFile(const juce::File& file, const std::string& what)
    : description((what.empty() ? std::string() : what + " ") +
                  HostError::quoted(file.getFullPathName().toStdString())),
      writer(std::make_unique<QMFileWriter>(file, QMFileWriter::Options{.streamsInPlace = true}))
{
    throwIfFailed();
}

// Defined here because the header only forward-declares QMFileWriter, and unique_ptr needs the
// complete type to delete it.
OutputFile::~OutputFile() = default;

void OutputFile::throwIfFailed()
{
    if (const auto& status = writer->getStatus(); status.failed())
        throw HostError("cannot write " + description + ": " + status.getErrorMessage().toStdString());
}

void OutputFile::fail(const std::string& reason)
{
    // The writer, never finished, removes what it wrote when it goes.
    throw HostError("cannot write " + description + ": " + reason);
}

void OutputFile::write(const void* bytes, std::size_t size)
{
    writer->write(bytes, size);
    throwIfFailed();
}

bool OutputFile::rewind()
{
    return writer->rewind();
}

void OutputFile::finish()
{
    writer->finish();
    throwIfFailed();
}
} // namespace zezi::host
