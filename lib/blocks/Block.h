#pragma once

#include "blocks/ControlButton.h"
#include "blocks/ListenerList.h"
#include "blocks/TouchSurface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace blocks
{
// A connected block: its kind, its touch surface and side buttons, and the one program it runs. The block
// owns its program and deletes it when the program is replaced or the block goes.
class Block
{
public:
    enum Type
    {
        unknown,
        lightPadBlock,
        otherBlock
    };

    // The program text a block runs, and the object that stands for it on the host.
    class Program
    {
    public:
        explicit Program(Block& b) : block(b) {}
        virtual ~Program() = default;
        virtual std::string getLittleFootProgram() = 0;

        Block& block;
    };

    // Three 32-bit values sent by the running program.
    struct ProgramEventMessage
    {
        std::array<std::int32_t, 3> values{};
    };

    struct ProgramEventListener
    {
        virtual ~ProgramEventListener() = default;
        virtual void handleProgramEvent(Block& block, const ProgramEventMessage& message) = 0;
    };

    Block(Type type, int numButtons) : type(type), buttons((size_t)(numButtons > 0 ? numButtons : 0)) {}
    virtual ~Block() { program.reset(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    Type getType() const noexcept { return type; }
    bool isConnected() const noexcept { return connected; }
    TouchSurface* getTouchSurface() noexcept { return type == lightPadBlock ? &surface : nullptr; }
    std::vector<ControlButton*> getButtons()
    {
        std::vector<ControlButton*> list;
        for (auto& b : buttons)
            list.push_back(&b);
        return list;
    }

    // Takes the program and uploads it; false (and no program runs) when the upload fails.
    virtual bool setProgram(std::unique_ptr<Program> newProgram)
    {
        program.reset();
        if (newProgram == nullptr || !acceptsPrograms)
            return false;
        program = std::move(newProgram);
        return true;
    }
    Program* getProgram() const noexcept { return program.get(); }

    void addProgramEventListener(ProgramEventListener* l) { programListeners.add(l); }
    void removeProgramEventListener(ProgramEventListener* l) { programListeners.remove(l); }
    bool hasProgramEventListener(const ProgramEventListener* l) const { return programListeners.contains(l); }

    // The backend's side.
    void deliverProgramEvent(const ProgramEventMessage& message)
    {
        programListeners.call([&](ProgramEventListener& l) { l.handleProgramEvent(*this, message); });
    }
    void setConnected(bool isNowConnected) noexcept { connected = isNowConnected; }
    bool acceptsPrograms = true;

private:
    const Type type;
    bool connected = true;
    TouchSurface surface;
    std::vector<ControlButton> buttons;
    ListenerList<ProgramEventListener> programListeners;
    std::unique_ptr<Program> program;
};

using BlockPtr = std::shared_ptr<Block>;
} // namespace blocks
