/*
 * Turns command failures into thrown CommandFailure values carrying the exit code for usage errors
 * or refusals, and builds the tool's command list.
 */
#include "cli/commands.h"

#include <utility>

void failUsage(std::string message) { throw CommandFailure{kExitUsage, std::move(message)}; }

void failRefused(std::string message) { throw CommandFailure{kExitRefused, std::move(message)}; }

std::vector<std::unique_ptr<Command>> makeCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    // Each factory runs once, in this order.
    for (auto make : {makeTablesCommand, makeDumpCommand, makeGetCommand, makeSetCommand, makeImportCommand, makeDiffCommand,
                      makeMergeCommand, makeMergeDriverCommand, makeTextconvCommand,
                      makeInfoCommand, makeChecksumCommand, makeStripHeaderCommand, makePatchCommand, makeHistoryCommand,
                      makeUndoCommand, makeRedoCommand, makeRestoreCommand})
        commands.push_back(make());
    return commands;
}
