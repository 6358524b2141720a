/*
 * Stores argument layouts and handlers keyed by family and letter. StandardCommands holds the
 * shared table that static CommandRegistration objects fill, and each emulator takes its own copy
 * of it.
 */
#include "CommandTable.h"

#include <stdexcept>
#include <string>

namespace devicesim {

void CommandTable::Register(Family family, char letter, ArgLayout args, CommandHandler handler)
{
    // try_emplace leaves an existing entry untouched and reports false, which turns a duplicate
    // into the error.
    const bool added = commands.try_emplace({family, letter}, CommandSpec{std::move(args), std::move(handler)}).second;
    if (!added)
        throw std::logic_error(std::string("devicesim: command registered twice: ") + letter);
}

void CommandTable::Set(Family family, char letter, ArgLayout args, CommandHandler handler)
{
    // operator[] creates the entry or overwrites it.
    commands[{family, letter}] = CommandSpec{std::move(args), std::move(handler)};
}

const CommandSpec* CommandTable::Find(Family family, char letter) const
{
    const auto found = commands.find({family, letter});
    return found == commands.end() ? nullptr : &found->second;
}

CommandTable& StandardCommands()
{
    // A function-local static is built on first use, so registrations running in other files'
    // static initializers find it constructed whatever order those files initialize in.
    static CommandTable table;
    return table;
}

} // namespace devicesim
