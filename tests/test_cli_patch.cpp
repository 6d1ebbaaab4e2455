/*
 * Runs the command-line tool as a separate process against files in a fresh temporary folder, then
 * checks its exit codes, its output text and JSON, and the bytes left on disk. init builds three
 * images once: a sample, an edited copy with two bytes flipped, and a copy behind a 512-byte
 * header. It then writes all three into each test's new folder. The put, bytes and folder helpers
 * read and write that folder by name. The refusal tests take the folder listing before a run, so
 * they can show that a refused command adds and removes no file and leaves the inputs as they
 * were.
 */
#include "tests/support/cli_process.h"

#include "rom/formats/bps_patch.h"
#include "rom/formats/crc32.h"
#include "rom/formats/ips_patch.h"
#include "rom/image_facts.h"
#include "rom/sample_image.h"
#include "rom/tables.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using Bytes = std::vector<std::uint8_t>;

// info, checksum, strip-header and patch, run as processes on files in a
// temporary folder; every refusal leaves the folder as it was.
class CliPatchTest : public QObject {
    Q_OBJECT
private slots:
    // Qt calls this before every test slot, and before every data row of a data-driven slot. Each
    // test therefore starts from a new folder holding only the three fixture files.
    void init();
    void infoReportsAnyFile();
    void infoJsonIsStable();
    void checksumShowsAndFixes();
    void checksumRefusesOtherFiles();
    void stripHeaderWritesACopy();
    // Each _data slot fills a table of rows. The slot of the same name runs once per row and reads
    // the row with QFETCH.
    void patchCreateAndApplyRoundTrip_data();
    void patchCreateAndApplyRoundTrip();
    void patchRefusals_data();
    void patchRefusals();
    void patchInfoListsTheChangesOfItsOwnPatches();
    void patchInfoListsTheRunsOfOtherPatches_data();
    void patchInfoListsTheRunsOfOtherPatches();
    void patchInfoRefusesWhatIsNoPatch_data();
    void patchInfoRefusesWhatIsNoPatch();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Lists hidden files too, sorted by name, so comparing two listings catches any file added or
    // removed. It does not catch a file whose content changed.
    QStringList folder() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    void put(const QString& name, const Bytes& bytes)
    {
        // The byte vector is reinterpreted as chars so it can be written as a QByteArray without
        // conversion.
        writeFile(path(name), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    Bytes bytes(const QString& name) const
    {
        const QByteArray data = fileContents(path(name));
        return Bytes(data.begin(), data.end());
    }
    // Every run gets the temporary folder, and the tests name files relative to it. That is why
    // info prints "Path: game.sfc" and not an absolute path.
    CliRun run(const QStringList& args) const { return runCli(args, m_dir->path()); }

    // Replaced in init. Destroying the previous QTemporaryDir removes its folder by default, so no
    // files carry over between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    Bytes m_sample;
    Bytes m_edited;    // the sample after two edits
    Bytes m_headered;  // the sample behind a copier header
};

// The QObject lives across all slots, so the fixtures are built only on the first call. Later
// calls write them again into the new folder, which undoes anything a test did to its copies.
void CliPatchTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (m_sample.empty()) {
        m_sample = makeSampleImage();
        m_edited = m_sample;
        // The two flips sit at separate offsets, so the edit forms two one-byte runs. That is why
        // patch create reports "2 changed runs" and patch info lists two writes.
        m_edited[tables::weapons.base + 1] ^= 0x11;
        m_edited[tables::chests.base + 2] ^= 0x80;
        // Putting 512 zero bytes in front moves every offset by 0x200. For example, the identity
        // moves from 0x10651 to 0x10851, as the info test expects.
        m_headered = Bytes(512, 0);
        m_headered.insert(m_headered.end(), m_sample.begin(), m_sample.end());
    }
    put("game.sfc", m_sample);
    put("edited.sfc", m_edited);
    put("headered.smc", m_headered);
}

void CliPatchTest::infoReportsAnyFile()
{
    const CliRun plain = run({"info", "game.sfc"});
    QCOMPARE(plain.exitCode, 0);
    const QString text = plain.outText();
    // 4194304 bytes is 4 × 1024 × 1024, shown as 4 MiB. The trailing spaces of the title are kept
    // as printed.
    for (const char* line : {"Path: game.sfc\n", "Size: 4194304 bytes (4 MiB)\n", "Copier header: none\n",
                             "Identity: at 0x10651: 0xAD104E20 (Veldra Saga)\n", "Title: VELDRA SAGA SAMPLE   \n",
                             "Checksum state: matches\n"})
        QVERIFY2(text.contains(line), qPrintable(text));

    const CliRun headered = run({"info", "headered.smc"});
    QCOMPARE(headered.exitCode, 0);
    QVERIFY(headered.outText().contains("Copier header: yes, 512 bytes\n"));
    QVERIFY(headered.outText().contains("Identity: at 0x10851: 0xAD104E20 (Veldra Saga)\n"));

    // a file of another kind is reported, not refused
    put("notes.txt", Bytes{'h', 'i'});
    // A two-byte file is described with exit code 0. Its identity offset lies past the end, so it
    // is reported as too short, not treated as an error.
    const CliRun other = run({"info", "notes.txt"});
    QCOMPARE(other.exitCode, 0);
    QVERIFY(other.outText().contains("Identity: at 0x10651: the file is too short\n"));
    QVERIFY(other.outText().contains("Internal header: none"));

    const CliRun missing = run({"info", "missing.sfc"});
    // Exit code 1 marks a file that cannot be handled, and exit code 2 marks a command line
    // missing an argument.
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains("cannot read missing.sfc: no such file"), qPrintable(missing.err));
    QCOMPARE(run({"info"}).exitCode, 2);
}

void CliPatchTest::infoJsonIsStable()
{
    const CliRun headered = run({"info", "headered.smc", "--json"});
    QCOMPARE(headered.exitCode, 0);
    const QJsonObject facts = QJsonDocument::fromJson(headered.out).object();
    // QJsonObject::keys returns the keys sorted, so this checks the exact set of top-level keys:
    // none missing and none extra.
    QCOMPARE(facts.keys(), QStringList({"checksum", "copier_header", "header", "identity", "path", "size"}));
    QCOMPARE(facts["path"].toString(), QString("headered.smc"));
    QCOMPARE(facts["size"].toInteger(), qint64(m_headered.size()));
    QCOMPARE(facts["copier_header"].toBool(), true);
    const QJsonObject identity = facts["identity"].toObject();
    // The position counts from the start of the file, header included, so it is the identity
    // constant plus 512.
    QCOMPARE(identity["position"].toInteger(), qint64(kIdentityPosition + 512));
    QCOMPARE(identity["value"].toInteger(), qint64(kIdentityValue));
    QCOMPARE(identity["ok"].toBool(), true);
    const QJsonObject header = facts["header"].toObject();
    QCOMPARE(header["title"].toString(), QString("VELDRA SAGA SAMPLE   "));
    QCOMPARE(header["map_mode"].toInt(), 0x31);
    QCOMPARE(header["rom_size"].toInt(), 0x0C);
    const QJsonObject checksum = facts["checksum"].toObject();
    // The expected checksum comes from the sample without the header. The tool must therefore skip
    // the 512 bytes before summing.
    const ImageFacts expected = describeImage(m_sample);
    QCOMPARE(checksum["stored"].toInt(), int(expected.header->checksum));
    QCOMPARE(checksum["computed"].toInt(), int(expected.computedChecksum));
    QCOMPARE(checksum["ok"].toBool(), true);
    QCOMPARE(header["complement"].toInt(), int(expected.header->complement));

    put("tiny.bin", Bytes(10, 0));
    // In a ten-byte file each value it cannot find appears as JSON null, not as a missing key, and
    // the checksum's ok flag is false.
    const QJsonObject tiny = QJsonDocument::fromJson(run({"info", "tiny.bin", "--json"}).out).object();
    QVERIFY(tiny["identity"].toObject()["value"].isNull());
    QVERIFY(tiny["header"].isNull());
    QVERIFY(tiny["checksum"].toObject()["stored"].isNull());
    QCOMPARE(tiny["checksum"].toObject()["ok"].toBool(), false);
}

void CliPatchTest::checksumShowsAndFixes()
{
    // The edits changed data bytes but not the stored checksum, so the stored and computed values
    // differ.
    const ImageFacts stale = describeImage(m_edited);
    // Formats as four uppercase hex digits, for example 0x1A becomes "0x001A".
    auto hex4 = [](int n) { return "0x" + QString::number(n, 16).toUpper().rightJustified(4, '0'); };
    const CliRun shown = run({"checksum", "edited.sfc"});
    QCOMPARE(shown.exitCode, 0);
    QCOMPARE(shown.outText(), QString("stored: %1 (complement %2)\ncomputed: %3\nstale (--fix writes the computed checksum)\n")
                                  .arg(hex4(stale.header->checksum), hex4(stale.header->complement),
                                       hex4(stale.computedChecksum)));
    // Without --fix the command only reports and leaves the file byte for byte as it was.
    QCOMPARE(bytes("edited.sfc"), m_edited);

    // The headered file is created inside the loop. It runs the fix through the same path with
    // every offset moved by 512.
    for (const QString& name : {QString("edited.sfc"), QString("headered-edited.smc")}) {
        const bool headered = name.endsWith(".smc");
        Bytes before = m_edited;
        if (headered)
            before.insert(before.begin(), 512, 0);
        put(name, before);
        const CliRun fixed = run({"checksum", name, "--fix"});
        QCOMPARE(fixed.exitCode, 0);
        QVERIFY2(fixed.outText().contains("wrote checksum"), qPrintable(fixed.outText()));
        const Bytes after = bytes(name);
        // Only the four bytes starting at kComplementPosition, moved 512 further when headered,
        // may differ after the fix. Any other changed byte fails the test, and the failure names
        // its hex offset.
        const std::size_t fields = (headered ? 512 : 0) + kComplementPosition;
        QCOMPARE(after.size(), before.size());
        for (std::size_t k = 0; k < after.size(); ++k)
            if (after[k] != before[k])
                QVERIFY2(k >= fields && k < fields + 4, qPrintable(QString::number(k, 16)));
        QVERIFY(describeImage(after).checksumOk);
        // A second --fix finds the checksum already right and reports that nothing was written, so
        // the command is idempotent.
        const CliRun again = run({"checksum", name, "--fix"});
        QCOMPARE(again.exitCode, 0);
        QVERIFY(again.outText().contains("nothing written"));
    }
}

void CliPatchTest::checksumRefusesOtherFiles()
{
    Bytes other = m_sample;
    // Flipping every bit of the identity byte stops the file from being recognized. The refused
    // --fix must then leave every byte, including the second change, untouched.
    other[kIdentityPosition] ^= 0xFF;
    other[0x100] ^= 1;
    put("other.bin", other);
    const CliRun refused = run({"checksum", "other.bin", "--fix"});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("other.bin is not a Veldra Saga ROM"), qPrintable(refused.err));
    QCOMPARE(bytes("other.bin"), other);
}

void CliPatchTest::stripHeaderWritesACopy()
{
    // strip-header always writes a copy to --output and leaves the headered input as it was.
    const CliRun stripped = run({"strip-header", "headered.smc", "--output", "plain.sfc"});
    QCOMPARE(stripped.exitCode, 0);
    QVERIFY(bytes("plain.sfc") == m_sample);
    QVERIFY(bytes("headered.smc") == m_headered);

    put("taken.sfc", Bytes{1, 2, 3});
    // An existing output is refused without --force, and its three bytes stay intact.
    const CliRun exists = run({"strip-header", "headered.smc", "--output", "taken.sfc"});
    QCOMPARE(exists.exitCode, 1);
    QVERIFY2(exists.err.contains("the file already exists (--force replaces it)"), qPrintable(exists.err));
    QCOMPARE(bytes("taken.sfc"), (Bytes{1, 2, 3}));
    QCOMPARE(run({"strip-header", "headered.smc", "--output", "taken.sfc", "--force"}).exitCode, 0);
    QVERIFY(bytes("taken.sfc") == m_sample);

    const CliRun none = run({"strip-header", "game.sfc", "--output", "x.sfc"});
    QCOMPARE(none.exitCode, 1);
    QVERIFY(none.err.contains("has no copier header"));
    // Naming the input as the output is refused even with --force, because the input is only read.
    const CliRun self = run({"strip-header", "headered.smc", "--output", "headered.smc", "--force"});
    QCOMPARE(self.exitCode, 1);
    QVERIFY(self.err.contains("which is only read"));
    // Without --output this is a usage error, exit code 2.
    QCOMPARE(run({"strip-header", "headered.smc"}).exitCode, 2);
    // Only plain.sfc and taken.sfc were added. The refused x.sfc was never created.
    QCOMPARE(folder(), QStringList({"edited.sfc", "game.sfc", "headered.smc", "plain.sfc", "taken.sfc"}));
}

void CliPatchTest::patchCreateAndApplyRoundTrip_data()
{
    QTest::addColumn<QStringList>("formatArgs");
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QByteArray>("magic");
    // The extension chooses the format case-insensitively, as the "hack.IPS" row shows, and
    // --format wins over the extension. Each format is recognized by its magic prefix.
    QTest::newRow("bps by extension") << QStringList{} << "hack.bps" << QByteArray("BPS1");
    QTest::newRow("ips by extension") << QStringList{} << "hack.IPS" << QByteArray("PATCH");
    QTest::newRow("ips by option") << QStringList{"--format", "ips"} << "hack.bin" << QByteArray("PATCH");
    QTest::newRow("option over extension") << QStringList{"--format", "bps"} << "hack.ips" << QByteArray("BPS1");
}

void CliPatchTest::patchCreateAndApplyRoundTrip()
{
    QFETCH(QStringList, formatArgs);
    QFETCH(QString, patch);
    QFETCH(QByteArray, magic);
    // The format arguments go after --output, so their order on the command line does not matter.
    const CliRun created = run(QStringList{"patch", "create", "game.sfc", "edited.sfc", "--output", patch} + formatArgs);
    QCOMPARE(created.exitCode, 0);
    QVERIFY2(created.outText().contains(QString("wrote %1").arg(patch)) && created.outText().contains("2 changed runs"),
             qPrintable(created.outText()));
    QVERIFY(fileContents(path(patch)).startsWith(magic));
    const CliRun applied = run({"patch", "apply", "game.sfc", patch, "--output", "result.sfc"});
    QCOMPARE(applied.exitCode, 0);
    // Applying the patch to the sample must reproduce the edited image exactly and leave both
    // inputs unchanged.
    QVERIFY(bytes("result.sfc") == m_edited);
    QVERIFY(bytes("game.sfc") == m_sample);
    QVERIFY(bytes("edited.sfc") == m_edited);
}

void CliPatchTest::patchRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    // Ends in "--output", so each row appends the output name and any further options.
    const QStringList create{"patch", "create", "game.sfc", "edited.sfc", "--output"};
    QTest::newRow("no subcommand") << QStringList{"patch"} << 2 << "usage: veldra-cli patch create";
    QTest::newRow("no output") << QStringList{"patch", "create", "game.sfc", "edited.sfc"} << 2 << "--output";
    QTest::newRow("format unknown") << create + QStringList{"hack.bps", "--format", "xdelta"} << 2 << "--format";
    QTest::newRow("format untold") << create + QStringList{"hack.diff"} << 2 << "cannot tell the format";
    // A source with a copier header is refused, because its offsets would not match the plain
    // image.
    QTest::newRow("headered original") << QStringList{"patch", "create", "headered.smc", "edited.sfc", "--output", "h.bps"}
                                       << 1 << "carries a 512-byte copier header";
    QTest::newRow("patch exists") << create + QStringList{"for-other.bps"} << 1 << "already exists (--force replaces it)";
    QTest::newRow("patch over an input") << create + QStringList{"edited.sfc", "--format", "bps", "--force"} << 1 << "which is only read";
    // for-other.bps was made from a source one byte different from the sample. Its recorded source
    // CRC32 therefore matches neither image, and the message names the expected CRC.
    QTest::newRow("bps for another image") << QStringList{"patch", "apply", "edited.sfc", "for-other.bps", "--output", "r.sfc"}
                                           << 1 << "made for an image with CRC32 ";
    QTest::newRow("damaged bps") << QStringList{"patch", "apply", "game.sfc", "damaged.bps", "--output", "r.sfc"} << 1
                                 << "damaged or truncated";
    // breaks.ips turns the sample into a file whose identity no longer matches. apply checks its
    // result before writing and refuses.
    QTest::newRow("result no image of the game") << QStringList{"patch", "apply", "game.sfc", "breaks.ips", "--output", "r.sfc"}
                                                 << 1 << "the result is not a Veldra Saga ROM";
    QTest::newRow("output exists") << QStringList{"patch", "apply", "game.sfc", "good.ips", "--output", "edited.sfc"} << 1
                                   << "already exists (--force replaces it)";
    QTest::newRow("output is the image") << QStringList{"patch", "apply", "game.sfc", "good.ips", "--output", "game.sfc", "--force"}
                                         << 1 << "which is only read";
}

void CliPatchTest::patchRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    // The fixture patches are written for every row before the listing is taken, so the comparison
    // sees only what the refused run did.
    Bytes other = m_sample;
    other[0x40] ^= 1;
    put("for-other.bps", createBps(other, m_edited));
    Bytes damaged = createBps(m_sample, m_edited);
    // One bit flipped in the middle of a valid BPS is enough for apply to report it as damaged or
    // truncated.
    damaged[damaged.size() / 2] ^= 0x10;
    put("damaged.bps", damaged);
    Bytes notGame = m_sample;
    notGame[kIdentityPosition + 1] ^= 1;
    put("breaks.ips", *createIps(m_sample, notGame));
    put("good.ips", *createIps(m_sample, m_edited));
    const QStringList before = folder();
    const CliRun refused = run(args);
    QCOMPARE(refused.exitCode, exitCode);
    QVERIFY2(refused.err.contains(reason), qPrintable(refused.err));
    // A refusal writes only to stderr. Its stdout stays empty.
    QVERIFY(refused.out.isEmpty());
    QCOMPARE(folder(), before);
    QVERIFY(bytes("game.sfc") == m_sample);
    QVERIFY(bytes("edited.sfc") == m_edited);
}

namespace {

// Formats a CRC32 as eight uppercase hex digits, for example 0x1A2B becomes "CRC32 0x00001A2B".
QString crcText(const Bytes& bytes) { return "CRC32 0x" + QString::number(crc32Of(bytes), 16).toUpper().rightJustified(8, '0'); }

}  // namespace

void CliPatchTest::patchInfoListsTheChangesOfItsOwnPatches()
{
    QCOMPARE(run({"patch", "create", "game.sfc", "edited.sfc", "--output", "hack.bps"}).exitCode, 0);
    // The patch bytes are read so its size and CRC can be checked, and so the test can confirm
    // later that info did not modify it.
    const Bytes patch = bytes("hack.bps");
    const CliRun info = run({"patch", "info", "hack.bps"});
    QCOMPARE(info.exitCode, 0);
    // the change lines are diff's, word for word
    const CliRun diff = run({"diff", "game.sfc", "edited.sfc"});
    // diff exits with 1 when the images differ, and it prints one line per changed field.
    QCOMPARE(diff.exitCode, 1);
    QCOMPARE(diff.outText().count('\n'), 3);  // the weapon's attack, the chest's value and its word
    // The patch CRC is taken over every byte except the last four. After the header lines, the
    // info output must equal diff's output word for word.
    QCOMPARE(info.outText(), QString("Format: BPS\nPatch: %1 bytes, %2\nSource: 4194304 bytes, %3\nTarget: 4194304 bytes, "
                                     "%4\nChanges: 3\n")
                                     .arg(patch.size())
                                     .arg(crcText(Bytes(patch.begin(), patch.end() - 4)), crcText(m_sample),
                                          crcText(m_edited))
                                 + diff.outText());
    QVERIFY(bytes("hack.bps") == patch);

    const CliRun json = run({"patch", "info", "hack.bps", "--json"});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject facts = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(facts.keys(), QStringList({"changes", "format", "metadata", "patch", "path", "problem", "source", "target",
                                        "writes"}));
    QCOMPARE(facts["format"].toString(), QString("bps"));
    // "changes" means the BPS carries a change list this program wrote, so the fields can be
    // listed.
    QCOMPARE(facts["metadata"].toString(), QString("changes"));
    QVERIFY(facts["problem"].isNull());
    QCOMPARE(facts["source"].toObject()["crc32"].toInteger(), qint64(crc32Of(m_sample)));
    QCOMPARE(facts["target"].toObject()["size"].toInteger(), qint64(m_edited.size()));
    QCOMPARE(facts["patch"].toObject()["size"].toInteger(), qint64(patch.size()));
    const QJsonArray fields = facts["changes"].toObject()["fields"].toArray();
    // There are three fields but two writes, because the change list counts fields while the
    // writes count byte runs.
    QCOMPARE(fields.size(), 3);
    const QJsonObject weapon = fields[0].toObject();
    QCOMPARE(weapon.keys(), QStringList({"after", "before", "entry", "key", "table"}));
    QCOMPARE(weapon["table"].toString(), QString("weapons"));
    // The weapons edit at base + 1 is reported against entry 0 of the weapons table.
    QCOMPARE(weapon["entry"].toInt(), 0);
    QCOMPARE(weapon["before"].toInt(), int(m_sample[tables::weapons.base + 1]));
    QCOMPARE(weapon["after"].toInt(), int(m_edited[tables::weapons.base + 1]));
    QCOMPARE(facts["writes"].toArray().size(), 2);
}

void CliPatchTest::patchInfoListsTheRunsOfOtherPatches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("metadata");  // for a BPS
    QTest::addColumn<QStringList>("lines");
    // Prints a one-byte run as start and end in six hex digits, for example 0x1234 becomes
    // "0x001234-0x001234 (1 byte)".
    auto oneByte = [](std::uint32_t at) {
        const QString hex = "0x" + QString::number(at, 16).toUpper().rightJustified(6, '0');
        return hex + "-" + hex + " (1 byte)";
    };
    const QString weapon = oneByte(tables::weapons.base + 1);
    const QString chest = oneByte(tables::chests.base + 2);
    // An IPS records neither source nor target, so info can show only its byte runs.
    QTest::newRow("ips") << "hack.ips" << QByteArray()
                         << QStringList{"Format: IPS", "Source: not recorded (IPS)", "Target: not recorded (IPS)",
                                        "Writes: 2 runs", weapon, chest};
    QTest::newRow("bps without metadata") << "plain.bps" << QByteArray()
                                          << QStringList{"Format: BPS", "Writes: 2 runs", weapon, chest};
    // "made elsewhere" is 14 bytes long, which is the length the message reports.
    QTest::newRow("bps of another program")
        << "other.bps" << QByteArray("made elsewhere")
        << QStringList{"Changes: not listed: its metadata (14 bytes) is not a list of changes this program wrote",
                       "Writes: 2 runs", weapon, chest};
    // The metadata is JSON with "fields" set to a number. The message must name that problem, and
    // the runs are still listed.
    QTest::newRow("bps whose list is broken")
        << "broken.bps" << QByteArray("{\"veldra-forge-changes\":1,\"fields\":7}")
        << QStringList{"Changes: not listed: its list of changes is broken: \"fields\" is not a list", "Writes: 2 runs"};
}

void CliPatchTest::patchInfoListsTheRunsOfOtherPatches()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, metadata);
    QFETCH(QStringList, lines);
    // An IPS is built with no metadata. A BPS gets the row's metadata bytes, which may be empty.
    put(name, name.endsWith(".ips") ? *createIps(m_sample, m_edited)
                                    : createBps(m_sample, m_edited, std::string_view(metadata.data(), metadata.size())));
    const CliRun info = run({"patch", "info", name});
    QCOMPARE(info.exitCode, 0);
    const QStringList shown = info.outText().split('\n');
    for (const QString& line : lines)
        QVERIFY2(shown.contains(line), qPrintable(line + " not in:\n" + info.outText()));
    // None of these patches carries a usable change list, so no field count may appear.
    QVERIFY(!info.outText().contains("Changes: 2"));
    const QJsonObject facts = QJsonDocument::fromJson(run({"patch", "info", name, "--json"}).out).object();
    QVERIFY(facts["changes"].isNull());
    // The metadata is classified by its bytes: empty gives "none", anything starting with '{'
    // gives "broken", and all else gives "foreign".
    QCOMPARE(facts["metadata"].toString(), QString(metadata.isEmpty() ? "none" : metadata.startsWith('{') ? "broken" : "foreign"));
    const QJsonArray writes = facts["writes"].toArray();
    QCOMPARE(writes.size(), 2);
    // The first write starts at the weapons byte and is one byte long, matching the first of the
    // two edits.
    QCOMPARE(writes[0].toObject()["start"].toInteger(), qint64(tables::weapons.base + 1));
    QCOMPARE(writes[0].toObject()["bytes"].toInteger(), qint64(1));
}

void CliPatchTest::patchInfoRefusesWhatIsNoPatch_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("an image") << QStringList{"patch", "info", "game.sfc"} << 1
                              << "cannot read game.sfc: not a patch: it starts neither with \"BPS1\" (BPS) nor with \"PATCH\" (IPS)";
    QTest::newRow("damaged") << QStringList{"patch", "info", "damaged.bps"} << 1 << "cannot read damaged.bps: the patch is damaged";
    QTest::newRow("cut short") << QStringList{"patch", "info", "short.ips"} << 1 << "ends without \"EOF\"";
    QTest::newRow("missing") << QStringList{"patch", "info", "missing.bps"} << 1 << "cannot read missing.bps: no such file";
    QTest::newRow("no patch named") << QStringList{"patch", "info"} << 2 << "PATCH is required";
}

void CliPatchTest::patchInfoRefusesWhatIsNoPatch()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    // One bit is flipped near the start of a BPS whose metadata is an empty JSON object. info must
    // reject the file as damaged rather than show what it holds.
    Bytes damaged = createBps(m_sample, m_edited, "{}");
    damaged[8] ^= 1;
    put("damaged.bps", damaged);
    Bytes cut = *createIps(m_sample, m_edited);
    // Dropping the last three bytes removes the trailing "EOF", which the message names.
    cut.resize(cut.size() - 3);
    put("short.ips", cut);
    const CliRun refused = run(args);
    QCOMPARE(refused.exitCode, exitCode);
    QVERIFY2(refused.err.contains(reason), qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());
}

// Creates a console application for the tests, with no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(CliPatchTest)
#include "test_cli_patch.moc"
