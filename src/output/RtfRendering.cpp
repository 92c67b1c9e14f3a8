#include "output/RtfRendering.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace quorbit {

namespace {

[[noreturn]] void fail(const QString& documentName, const QString& reason)
{
    throw UserError(QStringLiteral("No se pudo convertir el documento \"%1\" a PDF: %2.").arg(documentName, reason));
}

QString seconds(std::chrono::milliseconds timeout)
{
    return QString::number(double(timeout.count()) / 1000.0, 'g', 4);
}

}  // namespace

QByteArray ConvertRtfToPdf(const QByteArray& rtf, const QString& documentName, const RtfConversion& how)
{
    QString program = how.program;
    if (program.isEmpty()) {
        program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (program.isEmpty())
            fail(documentName, QStringLiteral("no se encontró LibreOffice (el programa soffice)"));
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(documentName, QStringLiteral("no se pudo crear una carpeta temporal (%1)").arg(dir.errorString()));
    // The document goes in under a fixed name: the user's file name, blanks, accents and
    // all, never reaches the command line, and the PDF's name is known.
    const QString source = dir.filePath(QStringLiteral("documento.rtf"));
    const QString target = dir.filePath(QStringLiteral("documento.pdf"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.flush())
            fail(documentName, QStringLiteral("no se pudo escribir la copia temporal (%1)").arg(file.errorString()));
    }
    // LibreOffice's own scratch files go into the private folder too, so that a killed
    // conversion leaves nothing in the system's temporary folder.
    const QString scratch = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(scratch);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), scratch);

    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("-env:UserInstallation=")
                              + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                          QStringLiteral("--outdir"), dir.path(), source});
    process.setWorkingDirectory(dir.path());
    process.setProcessEnvironment(env);
    // Its own process group: LibreOffice's launcher starts the office as a child, and
    // a time-out must stop both.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted())
        fail(documentName, QStringLiteral("no se pudo iniciar el programa %1 (%2)").arg(program, process.errorString()));

    if (!process.waitForFinished(int(how.timeout.count()))) {
        if (process.state() != QProcess::NotRunning) {
            const qint64 pid = process.processId();
            if (pid > 0)
                ::kill(-pid_t(pid), SIGKILL);
            process.kill();
            process.waitForFinished(10000);
        }
        fail(documentName, QStringLiteral("el programa %1 no terminó en %2 segundos").arg(program, seconds(how.timeout)));
    }
    if (process.exitStatus() != QProcess::NormalExit)
        fail(documentName, QStringLiteral("el programa %1 terminó de forma anormal").arg(program));
    if (process.exitCode() != 0) {
        // The last line the program wrote to its error output: LibreOffice's warnings
        // come first, its reason last.
        const QString said =
            QString::fromLocal8Bit(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), -1).trimmed();
        fail(documentName, said.isEmpty()
                               ? QStringLiteral("el programa %1 terminó con el código %2").arg(program).arg(process.exitCode())
                               : QStringLiteral("el programa %1 terminó con el código %2 (%3)")
                                     .arg(program)
                                     .arg(process.exitCode())
                                     .arg(said));
    }

    QFile pdf(target);
    if (!pdf.exists())
        fail(documentName, QStringLiteral("no se generó el archivo PDF"));
    if (!pdf.open(QIODevice::ReadOnly))
        fail(documentName, QStringLiteral("no se pudo leer el PDF generado (%1)").arg(pdf.errorString()));
    const QByteArray bytes = pdf.readAll();
    if (bytes.isEmpty())
        fail(documentName, QStringLiteral("el PDF generado está vacío"));
    return bytes;
}

}  // namespace quorbit
