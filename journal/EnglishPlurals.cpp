/*
 * Installs the compiled-in English plural forms; a translator whose file fails to load is deleted,
 * so none is installed.
 */
#include "EnglishPlurals.h"

#include <QCoreApplication>
#include <QTranslator>

void InstallEnglishPlurals(QCoreApplication &app)
{
    auto *plurals = new QTranslator(&app);
    if (plurals->load(QStringLiteral(":/ejournal/i18n/ejournal_en.qm")))
        QCoreApplication::installTranslator(plurals);
    else
        delete plurals;
}
