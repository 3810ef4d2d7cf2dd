#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

// The test's own handle on the stand-in master library: the same file the client loads, so both see one
// set of tables and switches.
class FakeMtsMaster
{
public:
    static constexpr const char* path = ZEZI_FAKE_MTS_MASTER_PATH;

    FakeMtsMaster() : handle(::dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        // When loading fails the pointers below stay null, so a test must check loaded() before it
        // calls one.
        if (handle == nullptr)
            return;
        reset = find<void (*)()>("FakeMaster_Reset");
        setRunning = find<void (*)(bool)>("FakeMaster_SetRunning");
        offerTables = find<void (*)(bool)>("FakeMaster_OfferTables");
        clientCount = find<int (*)()>("FakeMaster_ClientCount");
        setScaleName = find<void (*)(const char*)>("FakeMaster_SetScaleName");
        setFrequency = find<void (*)(int, int, double)>("FakeMaster_SetFrequency");
        setMultiChannel = find<void (*)(int, bool)>("FakeMaster_SetMultiChannel");
        setFiltered = find<void (*)(int, int, bool)>("FakeMaster_SetFiltered");
        // The library's tables and switches are static and can outlive one test, so each new
        // handle starts by clearing them.
        reset();
    }

    ~FakeMtsMaster()
    {
        if (handle != nullptr)
            ::dlclose(handle);
    }

    bool loaded() const { return handle != nullptr; }

    void (*reset)() = nullptr;
    void (*setRunning)(bool) = nullptr;
    void (*offerTables)(bool) = nullptr;
    int (*clientCount)() = nullptr;
    void (*setScaleName)(const char*) = nullptr;
    void (*setFrequency)(int channel, int note, double hz) = nullptr;
    void (*setMultiChannel)(int channel, bool on) = nullptr;
    void (*setFiltered)(int channel, int note, bool on) = nullptr;

private:
    // dlsym gives an untyped address. F must match the C signature in the library, as nothing
    // checks it.
    template <typename F> F find(const char* name) { return reinterpret_cast<F>(::dlsym(handle, name)); }

    void* handle;
};
