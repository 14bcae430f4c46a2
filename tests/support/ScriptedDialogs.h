#pragma once

#include "widgets/DialogProvider.h"

#include <QDialog>
#include <QPrinter>
#include <QStringList>

#include <deque>
#include <vector>
#include <functional>

// Answers the program's dialogs from a script and writes down what it was
// shown, one entry a box: "error: text", "warning: ...", "information: ...",
// "question: ...".
class ScriptedDialogs final : public DialogProvider
{
public:
    QStringList shown;
    std::deque<bool> answers;             // Yes/No questions; No when empty
    std::vector<bool> questionsDefaultNo; // of each question asked: whether Enter would answer No
    std::deque<QString> saveNames;        // save dialog; cancel when empty
    std::deque<bool> printerChoices;      // print dialog; cancel when empty

    // Runs while a box is shown, as a user who reads it takes time.
    std::function<void(const QString &)> whileShown;

    void message(QWidget *, MessagePort::Box kind, const QString &text) override
    {
        static const char *Names[] = {"error: ", "warning: ", "information: "};
        shown << QLatin1String(Names[int(kind)]) + text;
        if (whileShown)
            whileShown(shown.last());
    }
    bool question(QWidget *, const QString &text, bool defaultNo = false) override
    {
        shown << QStringLiteral("question: ") + text;
        questionsDefaultNo.push_back(defaultNo);
        return take(answers, false);
    }
    QString saveFileName(QWidget *, const QString &title, const QString &, const QString &filter,
                         const QString &suffix) override
    {
        shown << QStringLiteral("save dialog: %1 | %2 | %3").arg(title, filter, suffix);
        return take(saveNames, QString());
    }
    bool choosePrinter(QWidget *, QPrinter &printer) override
    {
        shown << QStringLiteral("print dialog");
        const bool chosen = take(printerChoices, false);
        if (chosen && !pdfPath.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfPath);
        }
        return chosen;
    }
    QString pdfPath;               // a chosen printer prints to this PDF file
    std::deque<QString> openNames; // open dialog; cancel when empty
    QString openFileName(QWidget *, const QString &title, const QString &, const QString &filter) override
    {
        shown << QStringLiteral("open dialog: %1 | %2").arg(title, filter);
        return take(openNames, QString());
    }
    // The program's own modal windows: each is shown, handed to the next
    // script (which drives its controls as a user would and says how it
    // ends), and closed; rejected when no script is left.
    std::deque<std::function<int(QDialog &)>> dialogScripts;
    int runDialog(QDialog &dialog) override
    {
        shown << QStringLiteral("dialog: ") + dialog.windowTitle();
        if (dialogScripts.empty())
            return QDialog::Rejected;
        const auto script = dialogScripts.front();
        dialogScripts.pop_front();
        dialog.show();
        const int result = script(dialog);
        dialog.hide();
        return result;
    }

private:
    template <typename T>
    static T take(std::deque<T> &q, T otherwise)
    {
        if (q.empty())
            return otherwise;
        T v = q.front();
        q.pop_front();
        return v;
    }
};
