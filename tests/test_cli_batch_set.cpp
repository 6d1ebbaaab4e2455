/*
 * Runs the command-line set command as a separate process on fresh sample images. Each case pokes
 * known values into chosen records through at(), snapshots the image and runs the tool with
 * runCli. It then checks the exit code, the printed lines and the exact list of changed offsets,
 * compared in hex so that a failure reads as addresses. Exit code 0 means written, 1 a refusal
 * that leaves the file as it was, and 2 a fault of the command line. The label cases write a
 * folder holding items.txt and pass it with --labels to get, set, diff, history and dump.
 */
#include "tests/support/cli_process.h"
#include "tests/support/test_support.h"

#include "rom/record_io.h"
#include "rom/tables.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// veldra-cli set over several entries at once (ranges, lists, --where), its
// changes of a number (hp+=10), and --labels, driven as a process; every case
// checks the image's bytes afterwards.
class CliBatchSetTest : public QObject {
    Q_OBJECT
private slots:
    void relativeSetChangesEachNumberByItsOwnValue();
    void rangesListsAndWhereChooseTheEntries();
    // QtTest runs the slot below once for each row this one adds, and the slot fetches the columns
    // by name.
    void oneRefusalAmongManyWritesNothing_data();
    void oneRefusalAmongManyWritesNothing();
    void aBatchIsOneSaveThatOneUndoTakesBack();
    void dryRunPrintsTheLinesAndWritesNothing();
    void aSelectionOfNoEntryIsRefused();
    void labelsOfAFolderAreShownAndTyped();
    void aRefusedLabelFolderIsToldByFileAndLine();
};

namespace {

std::uint32_t at(const Table& table, int index, std::size_t offset)
{
    // The file offset of a field: the position recordPosition gives for record index of the table,
    // plus the field's offset within the record.
    return *recordPosition(table, index) + std::uint32_t(offset);
}

constexpr std::size_t kLevel = 2;   // enemy stats: HP word at 0, level byte at 2
// Further byte offsets within an enemy-stats record, used with at().
constexpr std::size_t kSpeed = 9;
constexpr std::size_t kOffense = 14;
constexpr std::size_t kDropped = 4;  // enemy rewards: the dropped item's byte

QStringList hex(const std::vector<std::size_t>& offsets)
{
    // Base 16, so a failed comparison lists addresses as they appear in the image.
    QStringList out;
    for (std::size_t o : offsets)
        out << QString::number(o, 16);
    return out;
}

QStringList changed(const Bytes& before, const Bytes& after) { return hex(changedOffsets(before, after)); }

// the levels of enemy stats 0..13, set to known values
void pokeLevels(SampleImage& image, const QList<int>& levels)
{
    // Entry i gets levels[i], cut to a byte; entries past the list keep their sample values.
    for (int i = 0; i < levels.size(); ++i)
        image.poke(at(tables::enemyStats, i, kLevel), {std::uint8_t(levels[i])});
}

// a label folder with items.txt only: "Thing 0" ... "Thing 259"
void writeItemLabels(const QString& folder)
{
    // 260 lines, the count the tool asks of items.txt, as the refusal test shows with a file of
    // 200.
    QByteArray lines;
    for (int i = 0; i < 260; ++i)
        lines += "Thing " + QByteArray::number(i) + "\n";
    writeFile(QDir(folder).filePath("items.txt"), lines);
}

}  // namespace

void CliBatchSetTest::relativeSetChangesEachNumberByItsOwnValue()
{
    SampleImage image;
    for (int i = 4; i <= 5; ++i) {
        image.poke(at(tables::enemyStats, i, 0), {0xE8, 0x03});  // HP 1000
        image.poke(at(tables::enemyStats, i, kSpeed), {std::uint8_t(10 + i)});
        image.poke(at(tables::enemyStats, i, kOffense), {std::uint8_t(i == 4 ? 5 : 7)});
    }
    const Bytes before = image.bytes();
    const CliRun run = runCli({"set", image.path(), "enemy-stats", "4,5", "hp+=10", "speed-=2", "offense*=1.5"});
    QCOMPARE(run.exitCode, 0);
    // 7.5 and 10.5 go to the even neighbour
    QCOMPARE(run.outText(), QStringLiteral("enemy-stats[4].hp: 1000 -> 1010\n"
                                           "enemy-stats[4].speed: 14 -> 12\n"
                                           "enemy-stats[4].offense: 5 -> 8\n"
                                           "enemy-stats[5].hp: 1000 -> 1010\n"
                                           "enemy-stats[5].speed: 15 -> 13\n"
                                           "enemy-stats[5].offense: 7 -> 10\n"));
    const Bytes after = image.bytes();
    // Only the low HP byte is expected to change: 1000 is 0x03E8 and 1010 is 0x03F2, so the high
    // byte stays 0x03.
    QCOMPARE(changed(before, after), hex({at(tables::enemyStats, 4, 0), at(tables::enemyStats, 4, kSpeed),
                                          at(tables::enemyStats, 4, kOffense), at(tables::enemyStats, 5, 0),
                                          at(tables::enemyStats, 5, kSpeed), at(tables::enemyStats, 5, kOffense)}));
    // HP is read back little-endian, low byte first.
    QCOMPARE(int(after[at(tables::enemyStats, 5, 0)] | after[at(tables::enemyStats, 5, 1)] << 8), 1010);
    QCOMPARE(int(after[at(tables::enemyStats, 5, kOffense)]), 10);

    // a change that is no number is a fault of the command line
    const CliRun malformed = runCli({"set", image.path(), "enemy-stats", "4", "hp-=-3"});
    // A sign after -= is a command-line fault, exit 2, and the image keeps the bytes the previous
    // run left.
    QCOMPARE(malformed.exitCode, 2);
    QVERIFY2(malformed.err.contains("-= takes a number without a sign"), qPrintable(malformed.err));
    QCOMPARE(image.bytes(), after);
}

void CliBatchSetTest::rangesListsAndWhereChooseTheEntries()
{
    SampleImage image;
    pokeLevels(image, {10, 30, 31, 29, 50, 30, 1, 2, 3, 99, 0, 0, 40, 60});
    const Bytes before = image.bytes();
    // entries 0..9 and 12, of those the ones of level 30 to 50: 1, 2, 4, 5, 12 (13 is outside the list)
    const CliRun run = runCli({"set", image.path(), "enemy-stats", "0-9,12", "--where", "level>=30", "--where",
                               "level<=50", "hp=500", "level+=1"});
    QCOMPARE(run.exitCode, 0);
    std::vector<std::size_t> expected;
    // Writing a byte with its old value changes nothing, so HP bytes are expected only where the
    // sample does not already hold them; the level byte always moves by one.
    for (int i : {1, 2, 4, 5, 12}) {
        const std::uint32_t hp = at(tables::enemyStats, i, 0);  // 500 is 0x01F4
        if (before[hp] != 0xF4)
            expected.push_back(hp);
        if (before[hp + 1] != 0x01)
            expected.push_back(hp + 1);
        expected.push_back(at(tables::enemyStats, i, kLevel));
    }
    const Bytes after = image.bytes();
    QCOMPARE(changed(before, after), hex(expected));
    for (int i : {1, 2, 4, 5, 12}) {
        QCOMPARE(int(after[at(tables::enemyStats, i, 0)] | after[at(tables::enemyStats, i, 1)] << 8), 500);
        QCOMPARE(int(after[at(tables::enemyStats, i, kLevel)]), before[at(tables::enemyStats, i, kLevel)] + 1);
    }
    QVERIFY2(run.outText().contains("enemy-stats[12].level: 40 -> 41\n"), qPrintable(run.outText()));
    // Entry 13, level 60, is neither in the list nor in the level window.
    QVERIFY(!run.outText().contains("enemy-stats[13]"));

    // "all" with a condition that a list field's label contains a word, in any case
    SampleImage weapons;
    const Bytes weaponsBefore = weapons.bytes();
    const CliRun stops = runCli({"set", weapons.path(), "weapons", "all", "--where", "inflicted-status~STOP", "attack=0"});
    QCOMPARE(stops.exitCode, 0);
    std::vector<std::size_t> attacks;
    for (int i = 0; i < tables::weapons.count; ++i) {
        const int effect = weaponsBefore[at(tables::weapons, i, 3)];
        const bool stopping = effect == 36 || effect == 38 || effect == 40;  // the effects whose label names "stop"
        // A weapon whose attack is already 0 is chosen but left unchanged, so its offset is not
        // expected.
        if (stopping && weaponsBefore[at(tables::weapons, i, 0)] != 0)
            attacks.push_back(at(tables::weapons, i, 0));
    }
    // Without a stopping weapon the comparison below would pass on two empty lists.
    QVERIFY(!attacks.empty());
    QCOMPARE(changed(weaponsBefore, weapons.bytes()), hex(attacks));
}

void CliBatchSetTest::oneRefusalAmongManyWritesNothing_data()
{
    QTest::addColumn<QStringList>("args");  // after "set IMAGE enemy-stats"
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("count");  // how many refusals are listed
    // Entry 9 holds 250 in the test's poked levels; every other entry's change fits, yet this one
    // refusal keeps all of them from being written.
    QTest::newRow("one change above the range") << QStringList{"0-13", "level+=10"}
                                                << "enemy-stats[9].level: Level: 250 +10 makes 260, outside 0..255."
                                                << "1 value was refused";
    // Only entry 10, at level 2, is below 5, and 2 - 3 leaves the byte's range.
    QTest::newRow("one change below the range") << QStringList{"0-13", "--where", "level<5", "level-=3"}
                                                << "enemy-stats[10].level: Level: 2 -3 makes -1, outside 0..255."
                                                << "1 value was refused";
    // the changes of entries 3 and 9 are in range; the value given with them is not
    QTest::newRow("one value refused with a change allowed")
        << QStringList{"3,9", "level*=1.01", "hp=70000"} << "enemy-stats[9].hp: " << "2 values were refused";
}

void CliBatchSetTest::oneRefusalAmongManyWritesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    QFETCH(QString, count);
    SampleImage image;
    // These levels match the reasons in the data rows: entry 9 at 250, entry 10 at 2. In the third
    // row, levels 29 and 250 times 1.01 round to 29 and to 252 or 253, all in range, so only
    // hp=70000, refused for both entries, counts.
    pokeLevels(image, {10, 30, 31, 29, 50, 30, 40, 20, 8, 250, 2, 100, 60, 70});
    const Bytes before = image.bytes();
    const CliRun run = runCli(QStringList{"set", image.path(), "enemy-stats"} + args);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("nothing was written: " + count), qPrintable(run.err));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    // No change line is printed, not even for the entries whose values were accepted.
    QVERIFY(run.out.isEmpty());
    QCOMPARE(image.bytes(), before);
}

void CliBatchSetTest::aBatchIsOneSaveThatOneUndoTakesBack()
{
    SampleImage image;
    pokeLevels(image, {1, 2, 3, 4, 5, 6});
    const Bytes before = image.bytes();
    QCOMPARE(runCli({"set", image.path(), "enemy-stats", "0-5", "level*=2", "speed=9"}).exitCode, 0);
    const Bytes after = image.bytes();
    QVERIFY(after != before);
    // Levels 1 to 6, doubled, become 2, 4, ... 12.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(int(after[at(tables::enemyStats, i, kLevel)]), 2 * (i + 1));
    // one save in the journal, naming every record
    const CliRun history = runCli({"history", image.path()});
    QCOMPARE(history.exitCode, 0);
    // History prints one line per save, so a single line means all six records were kept as one
    // save.
    const QStringList saves = history.outText().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(saves.size(), 1);
    QVERIFY2(saves[0].contains("veldra-cli set") && saves[0].contains("enemy-stats[0]") && saves[0].contains("enemy-stats[5]"),
             qPrintable(saves[0]));
    // one undo takes all six records back; a second finds nothing more
    const CliRun undo = runCli({"undo", image.path()});
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(image.bytes(), before);
    const CliRun again = runCli({"undo", image.path()});
    // A second undo finds nothing left, exits 1 and leaves the bytes as they are; redo then brings
    // back the whole batch.
    QCOMPARE(again.exitCode, 1);
    QCOMPARE(image.bytes(), before);
    QCOMPARE(runCli({"redo", image.path()}).exitCode, 0);
    QCOMPARE(image.bytes(), after);
}

void CliBatchSetTest::dryRunPrintsTheLinesAndWritesNothing()
{
    SampleImage image;
    pokeLevels(image, {1, 2, 3});
    const Bytes before = image.bytes();
    const CliRun run = runCli({"set", image.path(), "enemy-stats", "0-2", "level+=5", "--dry-run"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.outText(), QStringLiteral("enemy-stats[0].level: 1 -> 6\n"
                                           "enemy-stats[1].level: 2 -> 7\n"
                                           "enemy-stats[2].level: 3 -> 8\n"));
    QVERIFY(run.err.contains("dry run: nothing was written"));
    QCOMPARE(image.bytes(), before);
    // nor is anything kept in the history
    QCOMPARE(runCli({"undo", image.path()}).exitCode, 1);
    QCOMPARE(image.bytes(), before);
}

void CliBatchSetTest::aSelectionOfNoEntryIsRefused()
{
    SampleImage image;
    pokeLevels(image, {1, 2, 3});
    const Bytes before = image.bytes();
    const CliRun run = runCli({"set", image.path(), "enemy-stats", "0-2", "--where", "level>200", "hp=1"});
    // A well-formed selection that matches no entry is a refusal, exit 1, not a command-line
    // fault.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("no entry of the enemy-stats table is 0-2 where level>200: nothing was written"),
             qPrintable(run.err));
    QCOMPARE(image.bytes(), before);
    // a condition that names no field, or an entry list that names no entry, is a fault of the command line
    for (const QStringList& args : {QStringList{"0-2", "--where", "power>3", "hp=1"}, QStringList{"2-0", "hp=1"},
                                    QStringList{"0-300", "hp=1"}}) {
        // power is not a field, 2-0 runs backwards and 0-300 passes the table's end; each is
        // caught before the image is touched.
        const CliRun fault = runCli(QStringList{"set", image.path(), "enemy-stats"} + args);
        QCOMPARE(fault.exitCode, 2);
        QVERIFY2(fault.err.contains("usage: veldra-cli set"), qPrintable(fault.err));
    }
    QCOMPARE(image.bytes(), before);
}

void CliBatchSetTest::labelsOfAFolderAreShownAndTyped()
{
    QTemporaryDir labels;
    writeItemLabels(labels.path());
    SampleImage image;
    // Entry 1 drops item 6, so the labels Thing 6 and then Thing 9 can be checked.
    image.poke(at(tables::enemyRewards, 1, kDropped), {6});
    const Bytes before = image.bytes();
    // get shows a list value's label from the folder
    const CliRun get = runCli({"get", image.path(), "enemy-rewards", "1", "dropped-item", "--labels", labels.path()});
    QCOMPARE(get.exitCode, 0);
    QCOMPARE(get.outText(), QStringLiteral("6 (Thing 6)\n"));
    // set takes a label of the folder, and its change line shows both labels
    const CliRun set = runCli({"set", image.path(), "enemy-rewards", "1", "dropped-item=Thing 9", "--labels", labels.path()});
    QCOMPARE(set.exitCode, 0);
    QCOMPARE(set.outText(), QStringLiteral("enemy-rewards[1].dropped-item: 6 (Thing 6) -> 9 (Thing 9)\n"));
    QCOMPARE(changed(before, image.bytes()), hex({at(tables::enemyRewards, 1, kDropped)}));
    QCOMPARE(int(image.bytes()[at(tables::enemyRewards, 1, kDropped)]), 9);
    // without the folder the label is none of the built-in ones
    const CliRun builtIn = runCli({"set", image.path(), "enemy-rewards", "1", "dropped-item=Thing 7"});
    // Thing 7 names no built-in item, so the value is refused with exit 1.
    QCOMPARE(builtIn.exitCode, 1);
    QVERIFY2(builtIn.err.contains("enemy-rewards[1].dropped-item"), qPrintable(builtIn.err));
    // diff names the labels of both values
    SampleImage other;
    other.poke(at(tables::enemyRewards, 1, kDropped), {6});
    const CliRun diff = runCli({"diff", other.path(), image.path(), "--labels", labels.path()});
    // diff exits 1 here, where the two images differ in that one byte.
    QCOMPARE(diff.exitCode, 1);
    QVERIFY2(diff.outText().contains("enemy-rewards[1].dropped-item: 6 (Thing 6) -> 9 (Thing 9)\n"), qPrintable(diff.outText()));
    // history tells the save in the folder's words
    const CliRun history = runCli({"history", image.path(), "--labels", labels.path()});
    QCOMPARE(history.exitCode, 0);
    QVERIFY2(history.outText().contains("Thing 9"), qPrintable(history.outText()));
    // dump adds each entry's labels, which import passes over: the dump goes back in unchanged
    QTemporaryDir out;
    const QString dumped = QDir(out.path()).filePath("rewards.json");
    // The dump carries labels beside the numbers; importing it back must change no byte.
    QCOMPARE(runCli({"dump", image.path(), "enemy-rewards", "--labels", labels.path(), "--output", dumped}).exitCode, 0);
    const QString json = QString::fromUtf8(fileContents(dumped));
    QVERIFY2(json.contains("{\"index\":1,") && json.contains("\"dropped-item\":9,") && json.contains("\"labels\":{\"dropped-item\":\"Thing 9\""),
             qPrintable(json.left(600)));
    const Bytes written = image.bytes();
    const CliRun import = runCli({"import", image.path(), dumped});
    QCOMPARE(import.exitCode, 0);
    QCOMPARE(image.bytes(), written);
}

void CliBatchSetTest::aRefusedLabelFolderIsToldByFileAndLine()
{
    QTemporaryDir labels;
    QByteArray shortList;
    for (int i = 0; i < 200; ++i)
        shortList += "Thing " + QByteArray::number(i) + "\n";
    writeFile(QDir(labels.path()).filePath("items.txt"), shortList);
    SampleImage image;
    const Bytes before = image.bytes();
    const QString reason = QDir(labels.path()).filePath("items.txt")
                           + ", line 201: the file ends here, but it needs 260 labels, one a line";
    // Every command that takes --labels refuses the folder before doing its work, reading commands
    // included, and writes nothing.
    for (const QStringList& args : {QStringList{"get", image.path(), "weapons", "0"},
                                    QStringList{"set", image.path(), "weapons", "0", "attack=3"},
                                    QStringList{"dump", image.path(), "weapons"},
                                    QStringList{"history", image.path()}}) {
        const CliRun run = runCli(args + QStringList{"--labels", labels.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("the label set was not taken: " + reason), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
    QCOMPARE(image.bytes(), before);
}

QTEST_MAIN(CliBatchSetTest)
#include "test_cli_batch_set.moc"
