// veldra-cli info IMAGE [--json]
// veldra-cli checksum IMAGE [--fix]
// veldra-cli strip-header IMAGE --output OUT [--force]
#include "cli/commands.h"
#include "cli/json_value.h"
#include "rom/history/image_history.h"
#include "rom/image_facts_text.h"
#include "rom/image_jobs.h"
#include "rom/platform/path_text.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace {

// Builds the object for info --json. A file without an internal header gets null for both "header"
// and "checksum.stored", and one without an identity value gets null for "identity.value", so
// every key is present whatever the file holds.
Json factsJson(const std::string& path, const ImageFacts& facts)
{
    Json header = nullptr;
    if (facts.header)
        header = {{"title", facts.header->title},
                  {"map_mode", facts.header->mapMode},
                  {"rom_size", facts.header->romSize},
                  {"complement", facts.header->complement},
                  {"checksum", facts.header->checksum}};
    Json identityValue = nullptr;
    if (facts.identityValue)
        identityValue = *facts.identityValue;
    return {{"path", path},
            {"size", facts.fileSize},
            {"copier_header", facts.copierHeader},
            {"identity", {{"position", facts.identityPosition}, {"value", identityValue}, {"ok", facts.identityOk}}},
            {"header", header},
            {"checksum",
             {{"stored", facts.header ? Json(facts.header->checksum) : Json(nullptr)},
              {"computed", facts.computedChecksum},
              {"ok", facts.checksumOk}}}};
}

// Reads the facts of the file at a UTF-8 path. When the read fails, failRefused gets the reader's
// error text; otherwise the facts are returned by value. Both info and checksum start here.
ImageFacts factsOf(const std::string& path)
{
    auto facts = readImageFacts(pathFromUtf8(path));
    if (!facts)
        failRefused(facts.error());
    return *facts;
}

class InfoCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("info", "Tell what a file is: size, copier header, identity value, internal "
                                                   "header and checksum. Works on any file; refuses nothing it can read.");
        // IMAGE is kept as typed and turned into a path only when it is read, so every message
        // echoes the argument as the user gave it.
        sub->add_option("IMAGE", m_image, "The file")->required();
        sub->add_flag("--json", m_json, "As a JSON object");
        return sub;
    }

    int run(CommandIo& io) override
    {
        // The facts are read the same way for both outputs. The text form prints the path, then
        // one "label: text" line for each fact line, in the order factLines gives them.
        const ImageFacts facts = factsOf(m_image);
        if (m_json) {
            io.out << jsonText(factsJson(m_image, facts)) << "\n";
            return kExitDone;
        }
        io.out << "Path: " << m_image << "\n";
        for (const FactLine& line : factLines(facts))
            io.out << line.label << ": " << line.text << "\n";
        return kExitDone;
    }

    std::string usage() const override { return "veldra-cli info IMAGE [--json]"; }

private:
    std::string m_image;
    bool m_json = false;
};

class ChecksumCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("checksum", "Show the internal checksum, stored and computed; --fix writes "
                                                       "the computed one and its complement (4 bytes, in place).");
        sub->add_option("IMAGE", m_image, "The image of the game, with or without copier header")->required();
        sub->add_flag("--fix", m_fix, "Write the computed checksum and complement when the stored ones are stale");
        return sub;
    }

    int run(CommandIo& io) override
    {
        const ImageFacts facts = factsOf(m_image);
        // Unlike info, checksum goes on only for a file whose identity check passed and which has
        // an internal header, because the lines below read the header's stored checksum and
        // complement.
        if (!facts.identityOk || !facts.header)
            failRefused(m_image + " is not a Veldra Saga ROM");
        io.out << "stored: " << hexWord(facts.header->checksum) << " (complement " << hexWord(facts.header->complement)
               << ")\ncomputed: " << hexWord(facts.computedChecksum) << "\n";
        // Without --fix nothing is written. The stored and computed checksums are shown, and
        // checksumOk alone decides between "matches" and "stale".
        if (!m_fix) {
            io.out << (facts.checksumOk ? "matches\n" : "stale (--fix writes the computed checksum)\n");
            return kExitDone;
        }
        // the fix is a step of the image's history: its journal entry goes in first
        ImageHistory history;
        const auto fixed = fixChecksumInHistory(pathFromUtf8(m_image), history, "veldra-cli checksum --fix");
        if (!fixed)
            failRefused(fixed.error());
        // io.written is set only when bytes were actually written, so a --fix on an image whose
        // checksum already matches reports that nothing was written.
        if (fixed->written)
            io.written = "the checksum of " + m_image + " was fixed";
        // The complement printed is the new checksum XOR 0xFFFF: a written checksum of 0x1234
        // prints complement 0xEDCB.
        if (fixed->written)
            io.out << "wrote checksum " << hexWord(fixed->after) << " and complement " << hexWord(fixed->after ^ 0xFFFFu)
                   << "\n";
        else
            io.out << "matches: nothing written\n";
        return kExitDone;
    }

    std::string usage() const override { return "veldra-cli checksum IMAGE [--fix]"; }

private:
    std::string m_image;
    bool m_fix = false;
};

class StripHeaderCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("strip-header", "Write a copy of a headered image without its 512-byte "
                                                           "copier header; the image itself is only read.");
        sub->add_option("IMAGE", m_image, "The image with copier header")->required();
        sub->add_option("--output", m_output, "The copy to write (a new file)")->required();
        sub->add_flag("--force", m_force, "Replace the output if it exists");
        return sub;
    }

    int run(CommandIo& io) override
    {
        // --force selects Existing::Replace; otherwise an existing output is refused. A failure
        // goes through failWrite, which adds the --force hint when the output already exists. The
        // input image is only read.
        if (Status done = stripHeaderFile(pathFromUtf8(m_image), pathFromUtf8(m_output), m_force ? Existing::Replace : Existing::Refuse); !done)
            failWrite(done.error(), m_force);
        io.written = m_output + " was written";
        io.out << "wrote " << m_output << " without the 512-byte copier header\n";
        return kExitDone;
    }

    std::string usage() const override { return "veldra-cli strip-header IMAGE --output OUT [--force]"; }

private:
    std::string m_image;
    std::string m_output;
    bool m_force = false;
};

}  // namespace

// Turns a write error into a refusal. It appends " (--force replaces it)" only when the message
// contains "the file already exists" and --force was not given, so "OUT: the file already exists"
// without --force becomes "OUT: the file already exists (--force replaces it)". The merge and
// patch commands call it too.
void failWrite(const std::string& error, bool force)
{
    const bool exists = error.find("the file already exists") != std::string::npos;
    failRefused(error + (exists && !force ? " (--force replaces it)" : ""));
}

// Each factory returns a new command object owned by the caller.
std::unique_ptr<Command> makeInfoCommand() { return std::make_unique<InfoCommand>(); }
std::unique_ptr<Command> makeChecksumCommand() { return std::make_unique<ChecksumCommand>(); }
std::unique_ptr<Command> makeStripHeaderCommand() { return std::make_unique<StripHeaderCommand>(); }
