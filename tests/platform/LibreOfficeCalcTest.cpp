/*
 * Checks the XLSX report writer against a real LibreOffice Calc: the workbook is converted by a
 * headless soffice into a flat ODF spreadsheet, and readBack pulls out the sheet names, the column
 * A text of each row, whether a monospaced face appears and the widest column. The test writes a
 * journal file of 2500 lines with tricky text, builds the report with 1000 lines per sheet, and
 * compares what Calc reads back with each decoded line. A custom main creates the QCoreApplication
 * before the tests run.
 */
#include "journal/LineDecoding.h"
#include "outputs/XlsxReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

#include <gtest/gtest.h>

// These run the real LibreOffice Calc that the project's scripts install.
namespace {

// Calc's own reading of a workbook, as a flat ODF spreadsheet: each sheet's
// name and the text of every cell of its column A, and whether that column
// is set in Liberation Mono.
struct Workbook
{
    // Parallel lists, with one entry added for each table:table element.
    QStringList sheetNames;
    QList<QStringList> sheets;
    // Set if any text style anywhere in the file names one of the two faces, not only column A's.
    bool monoFace = false;
    // The widest column of any sheet, in centimetres.
    double columnWidthCm = 0;
};

Workbook readBack(const QString &workbook)
{
    // A fresh profile in a temporary folder, passed as a file URL, so Calc does not use the user's
    // own profile.
    QTemporaryDir out, profile;
    QProcess calc;
    calc.start(QStringLiteral("soffice"),
               {QStringLiteral("--headless"),
                QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"), out.path(),
                workbook});
    // Waits for up to 300000 ms, which is five minutes.
    EXPECT_TRUE(calc.waitForFinished(300000));
    QFile fods(QDir(out.path()).filePath(QFileInfo(workbook).completeBaseName() + QStringLiteral(".fods")));
    // Setting this variable keeps a copy of Calc's output at the path it names.
    if (qEnvironmentVariableIsSet("EJOURNAL_KEEP_FODS"))
        QFile::copy(fods.fileName(), qEnvironmentVariable("EJOURNAL_KEEP_FODS"));
    Workbook w;
    // If the conversion failed, an empty Workbook comes back and the comparisons in the test fail.
    if (!fods.open(QIODevice::ReadOnly))
        return w;
    QXmlStreamReader xml(&fods);
    QString cell;
    int cellInRow = 0;
    bool inCell = false;
    bool inParagraph = false;
    // Calc writes identical rows once, with a repeat count.
    int repeatRows = 1;
    QStringList rowCells;
    QString monoStyles;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.qualifiedName();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (name == QLatin1String("style:table-column-properties")) {
                const QString width = a.value(QLatin1String("style:column-width")).toString();
                // Only cm and in are read, with inches times 2.54: "1.5in" counts as 3.81 cm.
                if (width.endsWith(QLatin1String("cm")))
                    w.columnWidthCm = std::max(w.columnWidthCm, width.chopped(2).toDouble());
                else if (width.endsWith(QLatin1String("in")))
                    w.columnWidthCm = std::max(w.columnWidthCm, width.chopped(2).toDouble() * 2.54);
            } else if (name == QLatin1String("style:text-properties")) {
                // Excel 97 files name the face by its metric twin.
                const auto face = a.value(QLatin1String("style:font-name"));
                w.monoFace |=
                    face.contains(QLatin1String("Liberation Mono")) || face.contains(QLatin1String("Courier New"));
            } else if (name == QLatin1String("table:table")) {
                w.sheetNames << a.value(QLatin1String("table:name")).toString();
                w.sheets << QStringList();
            } else if (name == QLatin1String("table:table-row")) {
                cellInRow = 0;
                rowCells.clear();
                // With the attribute absent, toInt gives 0, which qMax turns into 1.
                repeatRows = qMax(1, a.value(QLatin1String("table:number-rows-repeated")).toInt());
            } else if (name == QLatin1String("table:table-cell")) {
                inCell = true;
                cell.clear();
            } else if (name == QLatin1String("text:s")) {
                // A run of spaces is stored as a count, 1 when text:c is absent.
                cell += QString(qMax(1, a.value(QLatin1String("text:c")).toInt()), QLatin1Char(' '));
            } else if (name == QLatin1String("text:p")) {
                // Second and later paragraphs of a cell are joined with a newline.
                if (!cell.isEmpty())
                    cell += QLatin1Char('\n');
                inParagraph = true;
            }
        } else if (xml.isCharacters() && inCell && inParagraph) {
            cell += xml.text();
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("text:p")) {
                inParagraph = false;
            } else if (name == QLatin1String("table:table-cell")) {
                inCell = false;
                // Only the first cell of each row, column A, is kept.
                if (cellInRow++ == 0)
                    rowCells << cell;
            } else if (name == QLatin1String("table:table-row") && !rowCells.isEmpty()) {
                // A repeated row is added repeatRows times; rows without cells add nothing.
                for (int i = 0; i < repeatRows; ++i)
                    w.sheets.last() << rowCells.first();
            }
        }
    }
    // Calc ends a sheet with empty rows to its bottom.
    for (QStringList &sheet : w.sheets) {
        // Drops those trailing empty rows so only written lines are compared.
        while (!sheet.isEmpty() && sheet.last().isEmpty())
            sheet.removeLast();
    }
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// The workbook written without an office suite, read back by Calc: every
// line a text cell of column A, in order, across sheets named by their
// lines, in a monospaced face.
TEST(XlsxReport, CalcReadsEveryLineBackInOrder)
{
    QTemporaryDir dir;
    const int width = 18;
    JournalFileInfo journal{dir.filePath(QStringLiteral("Original_XX000001.txt")), width, 0, true};
    // The fixed lines have a leading zero, a formula sign, quotes with a comma and semicolon, and
    // device-coded letters; each must come back as the same text.
    const QList<QByteArray> fixed = {QByteArray("000123"), QByteArray("=1+2"), QByteArray("\"a\", b; c"),
                                     // Device codes: Latin South-Slavic and Cyrillic letters.
                                     QByteArray("\x8A\x9A\x8E\x9E \xC0\xC1\xC2\xE0\xE1"),
                                     QByteArray("  \xD2\xE5\xF1\xF2  ")};
    QStringList expected;
    {
        JournalFileWriter writer(journal.path, width);
        for (int i = 0; i < 2500; ++i) {
            // After the fixed lines come numbers padded to six digits plus " x", e.g. i = 7 gives
            // "000007 x", then blanks up to 18.
            const QByteArray raw = (i < fixed.size() ? fixed[i] : QByteArray::number(i).rightJustified(6, '0') + " x")
                                       .leftJustified(width, ' ');
            writer.writeLine(raw);
            expected << ConvertJournalLine(raw, width);
        }
        writer.close();
        journal.JournalLineCount = writer.lineCount();
    }
    const QString xlsx = dir.filePath(QStringLiteral("report.xlsx"));
    // 1000 lines per sheet splits the 2500 lines into three sheets, the last holding 500.
    WriteXlsxReport(journal, xlsx, 1000);

    const Workbook w = readBack(xlsx);
    EXPECT_EQ(w.sheetNames, (QStringList{QStringLiteral("Lines 1-1000"), QStringLiteral("Lines 1001-2000"),
                                         QStringLiteral("Lines 2001-2500")}));
    QStringList cells;
    for (const QStringList &sheet : w.sheets)
        cells += sheet;
    ASSERT_EQ(cells.size(), expected.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // Stops at the first mismatch, so one bad row does not flood the output.
        if (cells[i] != expected[i]) {
            ADD_FAILURE() << "row " << i << ": " << cells[i].toStdString() << " against " << expected[i].toStdString();
            break;
        }
    }
    EXPECT_TRUE(w.monoFace);
    EXPECT_GT(w.columnWidthCm, 3.0) << "as wide as a line";

    // A file that cannot be written is said, and nothing is left beside it.
    EXPECT_THROW(WriteXlsxReport(journal, QStringLiteral("/dev/full")), JournalFileError);
    EXPECT_THROW(WriteXlsxReport(journal, dir.filePath(QStringLiteral("no/such/folder.xlsx"))), JournalFileError);
    // Only the journal and the first report remain in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("Original_XX000001.txt"), QStringLiteral("report.xlsx")}));
}

} // namespace
