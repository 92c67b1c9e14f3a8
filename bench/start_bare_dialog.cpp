// The anchor of bench/start: a bare Qt program that shows a QDialog and ends as soon
// as it has been shown and painted, as the program does under
// QUORBIT_EXIT_AT_FIRST_WINDOW (the same watch of the first window). With
// QUORBIT_EXIT_AT_FIRST_WINDOW=libraries it first prints how many shared libraries
// it had loaded by then.

#include "app/FirstWindowWatch.h"
#include "app/LoadedLibraries.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool countLibraries = qEnvironmentVariable("QUORBIT_EXIT_AT_FIRST_WINDOW") == QLatin1String("libraries");
    quorbit::FirstWindowWatch watch([countLibraries] {
        if (countLibraries)
            quorbit::PrintLoadedSharedLibraries();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Diálogo"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Un diálogo de Qt sin nada más.")));
    dialog.show();
    return app.exec();
}
