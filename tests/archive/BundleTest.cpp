/*
 * Builds signed zip bundles of an archived period with ejournal-read and checks them from outside.
 * Each test makes a bundle with --from-archive or straight from a device read, then unzips it and
 * runs sha256sum, openssl, pdftotext and --verify-bundle over it. Bundle's SetUp reads all 60
 * simulated documents into the archive and keeps the journal's fiscal memory, which bundle()
 * needs. bundle() and verify() run in a second temporary folder, so the journal files they write
 * stay out of dir, where the zips, their unzipped folders and the signing key live.
 */
#include "tests/support/ArchivePrograms.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

// A period handed over, checked as an inspector checks it: with unzip,
// sha256sum and openssl, which nobody here wrote, and with --verify-bundle.
namespace {

// A shell command's run in dir, as the inspector types it.
ProgramRun Shell(const QString &command, const QString &dir)
{
    // Runs the whole command through bash -c, so pipes, &&, $(...) and quoted paths in it work as
    // typed; the status is bash's, that of the last command it ran.
    return Program(QStringLiteral("bash"), {QStringLiteral("-c"), command}, dir);
}

class Bundle : public ArchiveTest
{
protected:
    void SetUp() override
    {
        // Every test starts from an archive holding one journal of 60 documents, 0 to 59; an
        // assertion failing in SetUp stops the test before any bundle is tried.
        ASSERT_EQ(Reader(Simulated(60, withArchive() + QStringList{QStringLiteral("--all")}), dir.path()).status, 0);
        // With one journal in the archive the query yields one fiscal memory number, the name that
        // --from-archive and the later checks take.
        fiscal = Sql(archive, QStringLiteral("SELECT fiscal_memory FROM journal"));
    }
    // --from-archive FROM..TO into a bundle, signed with the test's own key.
    ProgramRun bundle(int from, int to, const QString &zip, const QStringList &more = {})
    {
        // Runs in out, not dir: --from-archive also writes the period's journal file, and this
        // keeps it apart from the zips. Extra arguments go last, e.g. --previous-bundle.
        return Reader(withArchive()
                          + QStringList{QStringLiteral("--from-archive"), fiscal, QStringLiteral("--numbers"),
                                        QString::number(from), QString::number(to), QStringLiteral("--bundle"),
                                        dir.filePath(zip), QStringLiteral("--signing-key"), key}
                          + more,
                      out.path());
    }
    ProgramRun verify(const QString &zip, const QStringList &more = {})
    {
        // No archive is passed: the bundle alone is checked, with more adding --json,
        // --trusted-key or --previous-bundle.
        return Reader(QStringList{QStringLiteral("--verify-bundle"), dir.filePath(zip)} + more, out.path());
    }
    // Unzipped into a folder of its own; the bag's folder.
    QString unzipped(const QString &zip)
    {
        // The folder is the zip's name plus ".d", e.g. period.zip.d beside period.zip; mkpath also
        // succeeds when it exists, so a later call unzips into the same folder again.
        const QString into = dir.filePath(zip + QStringLiteral(".d"));
        QDir().mkpath(into);
        EXPECT_EQ(Program(QStringLiteral("unzip"), {QStringLiteral("-q"), dir.filePath(zip)}, into).status, 0);
        // Only folders are listed, so files left beside the bag, such as ../other.pem written by a
        // case below, do not count.
        const QStringList bags = QDir(into).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // A zip that does not hold exactly one top folder yields an empty string, which callers
        // assert against.
        return bags.size() == 1 ? into + QLatin1Char('/') + bags.first() : QString();
    }
    // Set by SetUp; empty until then.
    QString fiscal;
    // Where bundle(), verify() and the device-read test write their journal files.
    QTemporaryDir out;
    // Built from dir, a member of ArchiveTest and so constructed before this field, so the path is
    // ready when the field is.
    QString key = dir.filePath(QStringLiteral("shop-key.pem"));
};

TEST_F(Bundle, StandardToolsAloneCheckItAndItSaysItIsSimulated)
{
    // Documents 10 to 29: 20 of the 60 in the archive.
    const ProgramRun made = bundle(10, 29, QStringLiteral("period.zip"));
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const ProgramRun info =
        Reader({QStringLiteral("--signing-key-info"), QStringLiteral("--signing-key"), key}, out.path());
    ASSERT_EQ(info.status, 0);
    // The info's first word with its first 7 characters dropped, the length of "SHA256:", leaves
    // the bare fingerprint, which the bundle's stderr must then name after that prefix.
    const QString fingerprint = info.out.section(QLatin1Char(' '), 0, 0).mid(7);
    EXPECT_TRUE(made.err.contains(QStringLiteral("signed with the key SHA256:%1").arg(fingerprint)))
        << made.err.toStdString();
    // Masking with the group and other read bits gives non-zero if either is set, failing the
    // check.
    EXPECT_EQ(QFile(key).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0) << "the key is shared";

    // unzip -t tests every entry of the zip without writing anything out.
    EXPECT_EQ(
        Program(QStringLiteral("unzip"), {QStringLiteral("-t"), dir.filePath(QStringLiteral("period.zip"))}).status, 0);
    const QString bag = unzipped(QStringLiteral("period.zip"));
    ASSERT_FALSE(bag.isEmpty());
    for (const char *manifest : {"manifest-sha256.txt", "tagmanifest-sha256.txt"}) {
        // Run inside the bag so the manifests' relative paths resolve; --strict makes a malformed
        // manifest line a failure rather than a warning.
        const ProgramRun check = Shell(QStringLiteral("sha256sum -c --strict %1").arg(QLatin1String(manifest)), bag);
        EXPECT_EQ(check.status, 0) << manifest << "\n" << check.out.toStdString() << check.err.toStdString();
    }
    // -rawin checks the signature over the whole tag manifest as it is; since the tag manifest
    // lists manifest-sha256.txt, the signature reaches every data file through it.
    const ProgramRun signature = Shell(QStringLiteral("openssl pkeyutl -verify -pubin -inkey signing-key.pub.pem "
                                                      "-rawin -in tagmanifest-sha256.txt -sigfile "
                                                      "tagmanifest-sha256.txt.sig"),
                                       bag);
    EXPECT_EQ(signature.status, 0) << signature.out.toStdString() << signature.err.toStdString();
    EXPECT_TRUE(signature.out.contains(QLatin1String("Signature Verified Successfully")));
    // The fingerprint must be the start of sha256sum's hex digest of the DER public key, so an
    // inspector can derive it with openssl alone.
    const ProgramRun printed =
        Shell(QStringLiteral("openssl pkey -pubin -in signing-key.pub.pem -outform DER | sha256sum"), bag);
    EXPECT_TRUE(printed.out.startsWith(fingerprint)) << printed.out.toStdString() << " / " << fingerprint.toStdString();

    // The period: the journal file is the device read's lines of those documents.
    QTemporaryDir device;
    // The same 60-document simulation read straight from the device, without an archive, for 10 to
    // 29: its journal file is what the bag must hold.
    ASSERT_EQ(Reader(Simulated(60, {QStringLiteral("--no-archive"), QStringLiteral("--numbers"), QStringLiteral("10"),
                                    QStringLiteral("29")}),
                     device.path())
                  .status,
              0);
    EXPECT_TRUE(FileBytes(bag + QStringLiteral("/data/Original_%1.txt").arg(fiscal))
                == FileBytes(JournalFileIn(device.path())));
    // Simulated, in every file that can say so.
    EXPECT_TRUE(FileBytes(bag + QStringLiteral("/bag-info.txt")).contains("Journal-Simulated: yes"));
    EXPECT_TRUE(FileBytes(bag + QStringLiteral("/README.txt")).startsWith("THIS IS A SIMULATED JOURNAL"));
    EXPECT_TRUE(FileBytes(bag + QStringLiteral("/data/chain.json")).contains("\"simulated\":true"));
    EXPECT_TRUE(FileBytes(bag + QStringLiteral("/data/documents.jsonl")).contains("\"simulated\":true"));
    const ProgramRun pdf = Shell(QStringLiteral("pdftotext data/report.pdf -"), bag);
    EXPECT_TRUE(pdf.out.contains(QLatin1String("(simulated journal)"))) << pdf.out.left(300).toStdString();

    // --json report of the untouched bundle: status 0, whole, and the range 10 to 29.
    const ProgramRun checked = verify(QStringLiteral("period.zip"), {QStringLiteral("--json")});
    EXPECT_EQ(checked.status, 0) << checked.out.toStdString();
    EXPECT_TRUE(checked.out.contains(QLatin1String("\"whole\":true"))) << checked.out.toStdString();
    EXPECT_TRUE(checked.out.contains(QLatin1String("\"first_number\":10,\"last_number\":29")));
}

// What an inspector must catch, each made with standard tools on a copy.
TEST_F(Bundle, EveryChangeToABundleIsNamed)
{
    // One signed bundle; every case below alters a fresh unzip of it.
    ASSERT_EQ(bundle(10, 29, QStringLiteral("period.zip")).status, 0);
    const QString trusted = dir.filePath(QStringLiteral("trusted.pem"));
    // The public half of the test's key, the key an inspector would be given to trust.
    ASSERT_EQ(Shell(QStringLiteral("openssl pkey -in '%1' -pubout -out '%2'").arg(key, trusted), dir.path()).status, 0);
    // In the third case the manifests are recomputed, so sha256sum passes and only the signature,
    // made over the old tag manifest, breaks; in the fourth everything is re-signed and
    // self-consistent.
    struct Case
    {
        const char *name;
        const char *change; // run in the bag's folder
        const char *said;   // a line --verify-bundle --trusted-key says
        // False where the change leaves manifests and signature consistent with each other, so
        // only --trusted-key can tell.
        bool standardToolsSee;
    } cases[] = {
        {"a byte of the journal file",
         "f=$(ls data/Original_*.txt) && printf Z | dd of=$f bs=1 seek=100 conv=notrunc 2>/dev/null",
         "does not match its hash in manifest-sha256.txt", true},
        {"a byte of the report", "printf Z | dd of=data/report.csv bs=1 seek=60 conv=notrunc 2>/dev/null",
         "data/report.csv does not match its hash", true},
        {"a file removed, the manifests made again",
         "rm data/report.csv && sha256sum $(ls data/* | sort) > manifest-sha256.txt && "
         "sha256sum README.txt bag-info.txt bagit.txt manifest-sha256.txt signing-key.pub.pem > "
         "tagmanifest-sha256.txt",
         "the signature of tagmanifest-sha256.txt does not hold", true},
        {"signed again with another key",
         "openssl genpkey -algorithm ed25519 -out ../other.pem && openssl pkey -in ../other.pem -pubout -out "
         "signing-key.pub.pem && sha256sum README.txt bag-info.txt bagit.txt manifest-sha256.txt "
         "signing-key.pub.pem > tagmanifest-sha256.txt && openssl pkeyutl -sign -inkey ../other.pem -rawin -in "
         "tagmanifest-sha256.txt -out tagmanifest-sha256.txt.sig",
         "it is signed with another key than the trusted one", false},
    };
    for (const Case &c : cases) {
        // &c - cases is the case's index, so the copies are copy-0.zip to copy-3.zip.
        const QString copy = QStringLiteral("copy-%1.zip").arg(&c - cases);
        // Unzips period.zip afresh: the previous case's bag was removed at the end of its turn, so
        // each case starts from the untouched bundle.
        const QString bag = unzipped(QStringLiteral("period.zip"));
        ASSERT_EQ(Shell(QString::fromLatin1(c.change), bag).status, 0) << c.name;
        // Zips the changed bag from its parent under its folder name, so the copy keeps the
        // one-top-folder layout of the original.
        ASSERT_EQ(
            Shell(QStringLiteral("cd .. && zip -qr '%1' '%2'").arg(dir.filePath(copy), QFileInfo(bag).fileName()), bag)
                .status,
            0);
        const ProgramRun r = verify(copy, {QStringLiteral("--trusted-key"), trusted});
        // Status 5 is what every failing check in these tests expects; each case must also produce
        // its own sentence.
        EXPECT_EQ(r.status, 5) << c.name << "\n" << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String(c.said))) << c.name << "\n" << r.out.toStdString();
        // The inspector's whole check chained with &&: it fails at the first step that fails.
        const ProgramRun tools =
            Shell(QStringLiteral("sha256sum -c --strict --quiet manifest-sha256.txt && sha256sum -c --strict --quiet "
                                 "tagmanifest-sha256.txt && openssl pkeyutl -verify -pubin -inkey "
                                 "signing-key.pub.pem -rawin -in tagmanifest-sha256.txt -sigfile "
                                 "tagmanifest-sha256.txt.sig"),
                  bag);
        // Only asserted where the tools should see the change; for the re-signed bag they pass,
        // which is why the trusted key is needed.
        if (c.standardToolsSee) {
            EXPECT_NE(tools.status, 0) << c.name << ": the standard tools did not see it";
        }
        // Removing the bag leaves period.zip.d with no folder, so the next unzipped() finds
        // exactly one again.
        QDir(bag).removeRecursively();
    }
}

// Two bundles in a row link; one of another chain is named; an archive whose
// history was rewritten after the handover, hashes and all, is caught by
// the bundle though its own check finds it whole.
TEST_F(Bundle, BundlesLinkAndHoldTheArchiveToWhatWasHandedOver)
{
    // first.zip covers 0 to 29 of the 60 that SetUp archived.
    ASSERT_EQ(bundle(0, 29, QStringLiteral("first.zip")).status, 0);
    // The device grows to 90 documents and --new archives 60 to 89.
    ASSERT_EQ(Reader(Simulated(90, withArchive() + QStringList{QStringLiteral("--new")}), dir.path()).status, 0);
    // second.zip covers 30 to 89, going on where first.zip stopped, and names first.zip as the
    // bundle it follows.
    const ProgramRun second = bundle(30, 89, QStringLiteral("second.zip"),
                                     {QStringLiteral("--previous-bundle"), dir.filePath(QStringLiteral("first.zip"))});
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    const ProgramRun linked = verify(QStringLiteral("second.zip"),
                                     {QStringLiteral("--previous-bundle"), dir.filePath(QStringLiteral("first.zip"))});
    EXPECT_EQ(linked.status, 0) << linked.out.toStdString();

    // A bundle of another journal's chain does not go on from the first.
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(QStringLiteral("other.sqlite"));
    // A different seed and 20 documents, read and bundled in one run into an archive of its own,
    // signed with the same key, so only the chain differs.
    ASSERT_EQ(Reader(QStringList{QStringLiteral("--simulator"), QStringLiteral("--sim-seed"), QStringLiteral("6"),
                                 QStringLiteral("--sim-documents"), QStringLiteral("20"), QStringLiteral("--all"),
                                 QStringLiteral("--archive"), other, QStringLiteral("--bundle"),
                                 dir.filePath(QStringLiteral("other.zip")), QStringLiteral("--signing-key"), key},
                     elsewhere.path())
                  .status,
              0);
    const ProgramRun unlinked = verify(
        QStringLiteral("other.zip"), {QStringLiteral("--previous-bundle"), dir.filePath(QStringLiteral("first.zip"))});
    EXPECT_EQ(unlinked.status, 5);
    EXPECT_TRUE(unlinked.out.contains(QLatin1String("it does not go on from the previous bundle's chain head")))
        << unlinked.out.toStdString();

    // Rewritten with every hash computed again: --verify is fooled, the bundle is not.
    const ProgramRun rewritten =
        Program(QStringLiteral("python3"), {QStringLiteral(EJOURNAL_SOURCE_DIR "/tests/archive/RewriteHistory.py"),
                                            archive, QStringLiteral("15")});
    ASSERT_EQ(rewritten.status, 0) << rewritten.err.toStdString();
    QTemporaryDir none;
    const ProgramRun fooled =
        Reader(withArchive() + QStringList{QStringLiteral("--verify"), fiscal}, none.filePath("x"));
    // --verify alone must still pass: a failure here means the rewrite left a trace, and the test
    // would not show what the bundle adds.
    EXPECT_EQ(fooled.status, 0) << "the rewrite left a trace the chain sees:\n" << fooled.out.toStdString();
    // --against compares the archive with first.zip, whose range 0 to 29 includes document 15.
    const ProgramRun held = Reader(withArchive()
                                       + QStringList{QStringLiteral("--verify"), fiscal, QStringLiteral("--against"),
                                                     dir.filePath(QStringLiteral("first.zip"))},
                                   none.filePath("x"));
    EXPECT_EQ(held.status, 5) << held.out.toStdString();
    EXPECT_TRUE(held.out.contains(QLatin1String("documents 15 are not held as they were handed over")))
        << held.out.toStdString();
    EXPECT_TRUE(held.out.contains(QLatin1String("the archive's history was rewritten after the handover")))
        << held.out.toStdString();
}

// After a device read, as --pdf: the bundle of what it read; never without the archive.
TEST_F(Bundle, ADeviceReadHandsItsResultOverAndNeedsTheArchive)
{
    // A device read with the archive and --bundle: the bundle of documents 5 to 14 is made in the
    // same run.
    const ProgramRun read =
        Reader(Simulated(60, withArchive()
                                 + QStringList{QStringLiteral("--numbers"), QStringLiteral("5"), QStringLiteral("14"),
                                               QStringLiteral("--bundle"), dir.filePath(QStringLiteral("read.zip")),
                                               QStringLiteral("--signing-key"), key}),
               out.path());
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    const ProgramRun checked = verify(QStringLiteral("read.zip"));
    EXPECT_EQ(checked.status, 0) << checked.out.toStdString();
    // 5 to 14 inclusive is 10 documents, as the report counts them.
    EXPECT_TRUE(checked.out.contains(QLatin1String("documents 5 to 14 (10)"))) << checked.out.toStdString();
    // --bundle with --no-archive is a usage mistake, status 2, and no zip file may be left.
    const ProgramRun refused =
        Reader(Simulated(60, {QStringLiteral("--no-archive"), QStringLiteral("--all"), QStringLiteral("--bundle"),
                              dir.filePath(QStringLiteral("x.zip"))}),
               out.path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.zip"))));
}

} // namespace
