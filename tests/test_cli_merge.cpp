/*
 * Runs the merge command, the git merge driver and the text conversion as processes on images in a
 * per-test temporary folder. init gives each test a fresh folder holding base.sfc, the sample
 * image generated once and kept in m_base. Tests derive ours and theirs from it with edited(),
 * write them with put(), and run the tool in that folder so that relative names resolve. Each case
 * checks the exit code, the printed text or JSON and the output bytes, and where nothing should be
 * written, that the inputs and the folder listing are unchanged. The git cases set up a repository
 * whose .sfc files go through the tool, then merge branches or diff a working copy through git.
 */
#include "tests/support/cli_process.h"

#include "rom/image_facts.h"
#include "rom/sample_image.h"
#include "rom/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Bytes = std::vector<std::uint8_t>;

// merge, merge-driver and textconv run as processes on files in a temporary
// folder, and through git itself: a merge of two branches by the driver, a
// diff by the text conversion.
class CliMergeTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each test function; replacing m_dir removes the previous test's
    // folder, and the base image is generated only on the first call.
    void init();
    void mergeTakesEachFieldFromItsSide();
    void conflictsWriteNothingUntilSettled();
    void mergeAsJson();
    void mergeRefusals_data();
    void mergeRefusals();
    void gitMergesBranchesThroughTheDriver();
    void gitDiffShowsFieldsThroughTextconv();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Hidden files are included and names are sorted, so a before-and-after comparison catches any
    // file made or removed, .gitattributes too.
    QStringList folder() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    void put(const QString& name, const Bytes& bytes)
    {
        writeFile(path(name), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    Bytes bytes(const QString& name) const
    {
        const QByteArray data = fileContents(path(name));
        return Bytes(data.begin(), data.end());
    }
    // The folder is the working directory, so file names on the command line are relative to it.
    CliRun run(const QStringList& args) const { return runCli(args, m_dir->path()); }
    // git in the temporary folder, with no configuration but the repository's own
    CliRun git(const QStringList& args) const;
    void gitRepository() const;
    void commitImage(const Bytes& image, const char* message) const;

    // Takes the image by value and returns the copy with each (offset, value) pair written,
    // leaving the caller's image alone.
    static Bytes edited(Bytes image, const std::vector<std::pair<std::size_t, std::uint8_t>>& changes)
    {
        for (const auto& [at, value] : changes)
            image[at] = value;
        return image;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    Bytes m_base;
};

namespace {

// Record 3 of the enemy stats starts with its HP; the level follows at +2, as in the enemy-stats
// layout.
const std::size_t kHp3 = tables::enemyStats.base + 3 * tables::enemyStats.recordSize;  // a word
const std::size_t kLevel3 = kHp3 + 2;
// Weapon 4's first byte, which the merge reports as its attack.
const std::size_t kAttack4 = tables::weapons.base + 4 * tables::weapons.recordSize;
const std::size_t kOutside = 0x100;  // before every table

// Little-endian: the low byte at at, the high byte at at + 1.
int word(const Bytes& image, std::size_t at) { return image[at] | (image[at + 1] << 8); }

}  // namespace

void CliMergeTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (m_base.empty())
        m_base = makeSampleImage();
    put("base.sfc", m_base);
}

void CliMergeTest::mergeTakesEachFieldFromItsSide()
{
    // ours: hp 999 and a byte outside the tables; theirs: the level and the next byte; both: one attack
    const Bytes ours = edited(m_base, {{kHp3, 0xE7}, {kHp3 + 1, 0x03}, {kOutside, 0x5A}, {kAttack4, 120}});
    const Bytes theirs = edited(m_base, {{kLevel3, 44}, {kOutside + 1, 0xA5}, {kAttack4, 120}});
    put("ours.sfc", ours);
    put("theirs.sfc", theirs);
    const CliRun merged = run({"merge", "base.sfc", "ours.sfc", "theirs.sfc", "--output", "merged.sfc"});
    QCOMPARE(merged.exitCode, 0);
    // Three fields, enemy 3's hp and level and weapon 4's attack, in two records. Both sides set
    // the attack to 120, so they agree and it is taken once; the two bytes outside are 0x100 from
    // ours and 0x101 from theirs.
    QCOMPARE(merged.outText(), QString("wrote merged.sfc: 3 fields in 2 records, 2 bytes outside the fields\n"));
    QVERIFY(bytes("merged.sfc")
            == edited(m_base, {{kHp3, 0xE7}, {kHp3 + 1, 0x03}, {kLevel3, 44}, {kOutside, 0x5A}, {kOutside + 1, 0xA5},
                               {kAttack4, 120}}));
    // the inputs are only read
    QVERIFY(bytes("base.sfc") == m_base);
    QVERIFY(bytes("ours.sfc") == ours);
    QVERIFY(bytes("theirs.sfc") == theirs);

    // an existing output is replaced only with --force
    const CliRun again = run({"merge", "base.sfc", "theirs.sfc", "theirs.sfc", "--output", "merged.sfc"});
    // Merging theirs with itself is valid, but the merged.sfc left by the first run blocks the
    // output.
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("the file already exists (--force replaces it)"), qPrintable(again.err));
    // With --force the output is replaced; base with theirs on both sides yields theirs exactly.
    QCOMPARE(run({"merge", "base.sfc", "theirs.sfc", "theirs.sfc", "--output", "merged.sfc", "--force"}).exitCode, 0);
    QVERIFY(bytes("merged.sfc") == theirs);
}

void CliMergeTest::conflictsWriteNothingUntilSettled()
{
    // Both sides move hp 3 and the byte at 0x100 to different values, giving two conflicts; the
    // level changes in ours alone and merges cleanly.
    const Bytes ours = edited(m_base, {{kHp3, 0xE7}, {kHp3 + 1, 0x03}, {kOutside, 0x11}, {kLevel3, 44}});
    const Bytes theirs = edited(m_base, {{kHp3, 0xF4}, {kHp3 + 1, 0x01}, {kOutside, 0x22}});
    put("ours.sfc", ours);
    put("theirs.sfc", theirs);
    const QStringList before = folder();
    const QStringList merge{"merge", "base.sfc", "ours.sfc", "theirs.sfc", "--output", "merged.sfc"};
    const CliRun conflicts = run(merge);
    QCOMPARE(conflicts.exitCode, 1);
    // Two-digit uppercase hex, the form in which the tool prints bytes.
    const auto hex = [](std::uint8_t b) { return QString::number(b, 16).toUpper().rightJustified(2, '0'); };
    QCOMPARE(conflicts.outText(), QString("enemy-stats[3].hp: base %1, ours 999, theirs 500\n"
                                          "bytes 0x000100-0x000100 (1 byte): base %2, ours 11, theirs 22\n")
                                      .arg(word(m_base, kHp3))
                                      .arg(hex(m_base[kOutside])));
    QVERIFY2(conflicts.err.contains("2 conflicts: nothing written (--take ours or --take theirs settles them all)"),
             qPrintable(conflicts.err));
    // The listing is unchanged, so not even a partial merged.sfc was left.
    QCOMPARE(folder(), before);

    struct Settled {
        const char* side;
        Bytes expected;
    };
    // Taking theirs keeps ours' level 44, which was not in conflict; taking ours gives ours whole,
    // since every change theirs made was in conflict. The side is accepted in any case and echoed
    // in lower case, and --force lets the second run replace the first run's output.
    for (const Settled& s : {Settled{"theirs", edited(theirs, {{kLevel3, 44}})}, Settled{"OURS", ours}}) {
        const CliRun taken = run(merge + QStringList{"--take", s.side, "--force"});
        QCOMPARE(taken.exitCode, 0);
        QVERIFY2(taken.outText().endsWith(QString(", 2 conflicts settled on %1\n").arg(QString(s.side).toLower())),
                 qPrintable(taken.outText()));
        QVERIFY(bytes("merged.sfc") == s.expected);
    }
}

void CliMergeTest::mergeAsJson()
{
    const Bytes ours = edited(m_base, {{kHp3, 0xE7}, {kHp3 + 1, 0x03}, {kAttack4, 120}});
    const Bytes theirs = edited(m_base, {{kHp3, 0xF4}, {kHp3 + 1, 0x01}, {kOutside, 7}});
    put("ours.sfc", ours);
    put("theirs.sfc", theirs);
    const QStringList merge{"merge", "base.sfc", "ours.sfc", "theirs.sfc", "--output", "merged.sfc", "--json"};
    const CliRun open = run(merge);
    QCOMPARE(open.exitCode, 1);
    // With a conflict still open the full report still goes to stdout as JSON, with exit 1 and
    // written false.
    QJsonObject doc = QJsonDocument::fromJson(open.out).object();
    QCOMPARE(doc["written"].toBool(), false);
    QCOMPARE(doc["conflicts"].toInt(), 1);
    QCOMPARE(doc["open"].toInt(), 1);
    QJsonArray fields = doc["fields"].toArray();
    QCOMPARE(fields.size(), 2);
    const QJsonObject hp = fields[0].toObject();
    // QJsonObject keeps its keys sorted, so this pins the exact set of keys of a conflicting
    // field.
    QCOMPARE(hp.keys(), QStringList({"base", "from", "index", "key", "ours", "table", "theirs"}));
    QCOMPARE(hp["table"].toString(), QString("enemy-stats"));
    QCOMPARE(hp["index"].toInt(), 3);
    QCOMPARE(hp["key"].toString(), QString("hp"));
    QCOMPARE(hp["base"].toInt(), word(m_base, kHp3));
    QCOMPARE(hp["ours"].toInt(), 999);
    QCOMPARE(hp["theirs"].toInt(), 500);
    QCOMPARE(hp["from"].toString(), QString("conflict"));
    // Weapon 4's attack changed in ours only, so its field records that side as the source.
    QCOMPARE(fields[1].toObject()["from"].toString(), QString("ours"));
    QCOMPARE(fields[1].toObject()["ours"].toInt(), 120);
    const QJsonArray outside = doc["outside"].toArray();
    QCOMPARE(outside.size(), 1);
    QCOMPARE(outside[0].toObject()["start"].toInt(), int(kOutside));
    // The byte at 0x100 changed in theirs only, so its stretch is not a conflict.
    QCOMPARE(outside[0].toObject()["conflict"].toBool(), false);
    QVERIFY(!QFileInfo::exists(path("merged.sfc")));

    // No --force is needed: the open run wrote no merged.sfc.
    const CliRun settled = run(merge + QStringList{"--take", "ours"});
    QCOMPARE(settled.exitCode, 0);
    doc = QJsonDocument::fromJson(settled.out).object();
    QCOMPARE(doc["written"].toBool(), true);
    QCOMPARE(doc["open"].toInt(), 0);
    QCOMPARE(doc["fields"].toArray()[0].toObject()["settled"].toString(), QString("ours"));
    // Ours, plus theirs' clean byte at 0x100.
    QVERIFY(bytes("merged.sfc") == edited(ours, {{kOutside, 7}}));
}

void CliMergeTest::mergeRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    // Builds "merge base ours theirs --output output"; the test slot writes the files named here.
    const auto merge = [](const char* base, const char* ours, const char* theirs, const char* output) {
        return QStringList{"merge", base, ours, theirs, "--output", output};
    };
    QTest::newRow("no image of the game") << merge("base.sfc", "notes.txt", "theirs.sfc", "m.sfc") << 1
                                          << "notes.txt is not a Veldra Saga ROM";
    QTest::newRow("a missing input") << merge("base.sfc", "ours.sfc", "gone.sfc", "m.sfc") << 1
                                     << "cannot read gone.sfc";
    // 4194304 bytes is the sample's 4 MiB; longer.sfc is theirs with 1024 zero bytes appended.
    QTest::newRow("sizes differ") << merge("base.sfc", "ours.sfc", "longer.sfc", "m.sfc") << 1
                                  << "the images differ in size (base.sfc 4194304 bytes, ours.sfc 4194304, "
                                     "longer.sfc 4195328)";
    // headered.smc is ours after 512 zero bytes.
    QTest::newRow("a copier header on one side") << merge("base.sfc", "headered.smc", "theirs.sfc", "m.sfc") << 1
                                                 << "headered.smc carries a 512-byte copier header and base.sfc and "
                                                    "theirs.sfc do not: write a copy without it (strip-header) first";
    QTest::newRow("copier headers on every side") << merge("headered.smc", "headered.smc", "headered.smc", "m.sfc") << 1
                                                  << "headered.smc carries a 512-byte copier header";
    QTest::newRow("output is an input") << merge("base.sfc", "ours.sfc", "theirs.sfc", "./theirs.sfc") << 1
                                        << "it is the input theirs.sfc, which is only read";
    // DIR is replaced by the temporary folder's own name, so ../DIR/base.sfc is another spelling
    // of base.sfc; the check must see through it, even with --force.
    QTest::newRow("output is the base, --force or not")
        << merge("base.sfc", "ours.sfc", "theirs.sfc", "../DIR/base.sfc") + QStringList{"--force"}
        << 1 << "which is only read";
    QTest::newRow("output exists") << merge("base.sfc", "ours.sfc", "theirs.sfc", "notes.txt") << 1
                                   << "the file already exists (--force replaces it)";
    // /dev/null exists but is a device, so even --force does not write to it.
    QTest::newRow("output is a device") << merge("base.sfc", "ours.sfc", "theirs.sfc", "/dev/null") + QStringList{"--force"}
                                        << 1 << "it is not a regular file";
    // Command-line faults exit 2 rather than 1.
    QTest::newRow("no output") << QStringList{"merge", "base.sfc", "ours.sfc", "theirs.sfc"} << 2 << "--output";
    QTest::newRow("take what") << merge("base.sfc", "ours.sfc", "theirs.sfc", "m.sfc") + QStringList{"--take", "mine"}
                               << 2 << "--take";
}

void CliMergeTest::mergeRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    const Bytes ours = edited(m_base, {{kLevel3, 44}});
    const Bytes theirs = edited(m_base, {{kAttack4, 120}});
    Bytes longer = theirs;
    longer.resize(longer.size() + 1024, 0);
    Bytes headered(512, 0);
    headered.insert(headered.end(), ours.begin(), ours.end());
    put("ours.sfc", ours);
    put("theirs.sfc", theirs);
    put("longer.sfc", longer);
    put("headered.smc", headered);
    put("notes.txt", Bytes{'h', 'i'});
    // Fills the DIR placeholder of the output-is-the-base row; other rows hold no DIR.
    args.replaceInStrings("DIR", QFileInfo(m_dir->path()).fileName());
    // The snapshot is taken after every input is written, so the comparison counts only what the
    // refused run made.
    const QStringList before = folder();
    const CliRun refused = run(args);
    QCOMPARE(refused.exitCode, exitCode);
    QVERIFY2(refused.err.contains(reason), qPrintable(refused.err));
    // A refusal prints nothing on stdout; all it says goes to stderr.
    QVERIFY(refused.out.isEmpty());
    QCOMPARE(folder(), before);
    QVERIFY(bytes("base.sfc") == m_base);
    QVERIFY(bytes("ours.sfc") == ours);
    QVERIFY(bytes("theirs.sfc") == theirs);
    QCOMPARE(bytes("notes.txt"), (Bytes{'h', 'i'}));
}

CliRun CliMergeTest::git(const QStringList& args) const
{
    QProcess process;
    process.setWorkingDirectory(m_dir->path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME points at the temporary folder and GIT_CONFIG_NOSYSTEM drops the system file, so no
    // user or system configuration reaches git; the fixed author and committer let commits run
    // without any.
    env.insert("HOME", m_dir->path());
    env.insert("GIT_CONFIG_NOSYSTEM", "1");
    env.insert("GIT_AUTHOR_NAME", "Tester");
    env.insert("GIT_AUTHOR_EMAIL", "tester@example.invalid");
    env.insert("GIT_COMMITTER_NAME", "Tester");
    env.insert("GIT_COMMITTER_EMAIL", "tester@example.invalid");
    process.setProcessEnvironment(env);
    process.start("git", args);
    CliRun result;
    // Waits up to two minutes; on a timeout or a crash the default CliRun is returned.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// A repository whose .sfc files merge through the driver and diff through the
// text conversion, as docs/veldra-cli.md sets one up.
void CliMergeTest::gitRepository() const
{
    const CliProgram tool = nativeCli();
    // -b main names the first branch, so checkout main works whatever git's default branch name
    // is.
    QVERIFY2(git({"init", "-q", "-b", "main"}).exitCode == 0, "git init failed: is git installed?");
    writeFile(path(".gitattributes"), "*.sfc merge=veldra diff=veldra\n");
    // git fills %O, %A, %B and %P with the ancestor's file, the current side's file, the other
    // side's file and the path, and takes the merge result from %A; the quotes keep a tool path
    // with spaces as one word.
    QCOMPARE(git({"config", "merge.veldra.driver", "'" + tool.path + "' merge-driver %O %A %B %P"}).exitCode, 0);
    // For diffs, git runs the tool on each version and compares the text it prints.
    QCOMPARE(git({"config", "diff.veldra.textconv", "'" + tool.path + "' textconv"}).exitCode, 0);
    QCOMPARE(git({"add", ".gitattributes"}).exitCode, 0);
}

void CliMergeTest::commitImage(const Bytes& image, const char* message) const
{
    // Every commit stores the image under the one name game.sfc, so all branches edit the same
    // file.
    writeFile(m_dir->filePath("game.sfc"), QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())));
    QCOMPARE(git({"add", "game.sfc"}).exitCode, 0);
    const CliRun committed = git({"commit", "-q", "-m", message});
    QVERIFY2(committed.exitCode == 0, qPrintable(committed.err));
}

void CliMergeTest::gitMergesBranchesThroughTheDriver()
{
    gitRepository();
    commitImage(m_base, "base");
    // one branch rebalances an enemy, the other edits a weapon: a clean merge
    QCOMPARE(git({"checkout", "-q", "-b", "enemies"}).exitCode, 0);
    commitImage(edited(m_base, {{kHp3, 0xE7}, {kHp3 + 1, 0x03}}), "enemy 3 hp 999");
    QCOMPARE(git({"checkout", "-q", "main"}).exitCode, 0);
    commitImage(edited(m_base, {{kAttack4, 120}}), "weapon 4 attack 120");
    const CliRun clean = git({"merge", "--no-edit", "enemies"});
    QVERIFY2(clean.exitCode == 0, qPrintable(clean.err + QString::fromUtf8(clean.out)));
    const Bytes both = edited(m_base, {{kHp3, 0xE7}, {kHp3 + 1, 0x03}, {kAttack4, 120}});
    QVERIFY(bytes("game.sfc") == both);
    // Nothing staged or modified among tracked files means git committed the merge itself.
    QVERIFY(git({"status", "--porcelain", "--untracked-files=no"}).out.isEmpty());  // merged and committed

    // both branches change the same hp: a conflict, and the image stays as this side had it
    QCOMPARE(git({"checkout", "-q", "-b", "rival"}).exitCode, 0);
    commitImage(edited(both, {{kHp3, 0xF4}, {kHp3 + 1, 0x01}}), "enemy 3 hp 500");
    QCOMPARE(git({"checkout", "-q", "main"}).exitCode, 0);
    // For this merge the base is both, with hp 999; here hp becomes 10 and on rival 500, so the
    // driver reports a conflict and git exits 1.
    commitImage(edited(both, {{kHp3, 0x0A}, {kHp3 + 1, 0x00}, {kLevel3, 44}}), "enemy 3 hp 10, level 44");
    const Bytes mine = bytes("game.sfc");
    const CliRun conflict = git({"merge", "--no-edit", "rival"});
    QCOMPARE(conflict.exitCode, 1);
    const QString said = QString::fromUtf8(conflict.out) + conflict.err;
    QVERIFY2(said.contains("game.sfc: enemy-stats[3].hp: base 999, ours 10, theirs 500"), qPrintable(said));
    QVERIFY2(said.contains("CONFLICT"), qPrintable(said));
    // The working file keeps this side's image, as mine recorded it before the merge.
    QVERIFY(bytes("game.sfc") == mine);

    // settled as docs/veldra-cli.md shows: the three versions from git's index, their hp taken
    for (const char* stage : {"1", "2", "3"}) {
        // Stages 1, 2 and 3 of git's index hold the base, ours and theirs of the conflicted file.
        const CliRun shown = git({"show", QString(":%1:game.sfc").arg(stage)});
        QCOMPARE(shown.exitCode, 0);
        writeFile(path(QString("stage%1.sfc").arg(stage)), shown.out);
    }
    const CliRun settled = run({"merge", "stage1.sfc", "stage2.sfc", "stage3.sfc", "--take", "theirs", "--output",
                                "game.sfc", "--force"});
    QVERIFY2(settled.exitCode == 0, qPrintable(settled.err));
    // Theirs' hp 500 with this side's level 44, which was not in conflict.
    QVERIFY(bytes("game.sfc") == edited(both, {{kHp3, 0xF4}, {kHp3 + 1, 0x01}, {kLevel3, 44}}));
    QCOMPARE(git({"add", "game.sfc"}).exitCode, 0);
    // --no-edit takes the merge message git prepared.
    QCOMPARE(git({"commit", "-q", "--no-edit"}).exitCode, 0);
}

void CliMergeTest::gitDiffShowsFieldsThroughTextconv()
{
    gitRepository();
    Bytes base = m_base;
    base[kAttack4] = 98;
    commitImage(base, "base");
    // Weapon 4's attack goes from 98 to 120, and the byte at 0x123 is inverted so that it surely
    // differs; it lies in the 16-byte row that starts at 0x120.
    const Bytes changed = edited(base, {{kAttack4, 120}, {0x0123, std::uint8_t(base[0x0123] ^ 0xFF)}});
    writeFile(path("game.sfc"), QByteArray(reinterpret_cast<const char*>(changed.data()), qsizetype(changed.size())));
    // -U0 drops context, so once the header lines are filtered out, only changed lines remain.
    const CliRun diff = git({"diff", "-U0", "--no-color", "game.sfc"});
    QCOMPARE(diff.exitCode, 0);
    QStringList changes;
    for (const QString& line : QString::fromUtf8(diff.out).split('\n'))
        if ((line.startsWith('-') || line.startsWith('+')) && !line.startsWith("---") && !line.startsWith("+++"))
            changes << line;
    // Rebuilds the text form of one row: its address, then 16 two-digit uppercase bytes.
    const auto hexLine = [](const Bytes& image) {
        QString line = "0x000120:";
        for (std::size_t a = 0x120; a < 0x130; ++a)
            line += ' ' + QString::number(image[a], 16).toUpper().rightJustified(2, '0');
        return line;
    };
    // Exactly one field line and one byte row change on each side.
    QCOMPARE(changes, QStringList({"-weapons[4].attack = 98", "+weapons[4].attack = 120", "-" + hexLine(base),
                                   "+" + hexLine(changed)}));
}

// No GUI application is needed: every test only runs processes and reads files.
QTEST_GUILESS_MAIN(CliMergeTest)
#include "test_cli_merge.moc"
