/*
 * Tests the frame that attaches files to a document, here invoice FT 15. Attaching goes from
 * btnnuevo, which asks for a file and adds a row to the grid, to btnguardar, which writes it;
 * until then the database is untouched. Viewing goes the other way: a picture appears in the
 * frame, while other content is written to a folder of the frame's own and handed to the URL
 * opener. The fixture replaces the file dialog and the opener, so the tests decide what is chosen
 * and no outside program starts.
 */
#include "session/ui/Tframedocumentos.h"

#include "platform/Errors.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The frame over an empty documents database, listing the files of invoice FT 15.
// Files are "chosen" from a folder of the test and "opened" into a list.
class AttachedDocumentsFrame : public DatabaseTest {
protected:
    // No sample rows, so row counts in the tests start from zero.
    Contents contents() const override { return Contents::Empty; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        dm.AttachDocumentsDatabase(db());
        frame = std::make_unique<Tframedocumentos>(dm);
        // These four values select the document whose files are listed, and must be set before
        // OpenDocumento() reads them.
        frame->aCompania = "01";
        frame->aLocalidad = "01";
        frame->aTipo = "FT";
        frame->aNumero = "15";
        // Captures this and not the value, so a click gets whatever chosen holds at that moment;
        // an empty string acts as a cancelled dialog.
        frame->setFileChooser([this] { return chosen; });
        frame->setUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            // Reports success to the frame although the path is only noted down.
            return true;
        });
        frame->OpenDocumento();
        grid = frame->findChild<QTableWidget*>("DBGrid1");
        ASSERT_NE(grid, nullptr);
    }

    void TearDown() override
    {
        // The frame goes before the database it reads from.
        frame.reset();
        DatabaseTest::TearDown();
    }

    // Returns the full path. The file is closed when f goes out of scope, before the frame reads
    // it.
    QString file(const QString& name, const QByteArray& content)
    {
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }

    QPushButton* button(const char* name) { return frame->findChild<QPushButton*>(name); }
    // A null pixmap means that no picture is on view.
    QPixmap picture() { return frame->findChild<QLabel*>("Image1")->pixmap(); }

    // "Nuevo" with the file, the reference typed, "Guardar".
    void attach(const QString& path, const QString& reference = QString())
    {
        chosen = path;
        button("btnnuevo")->click();
        // The new row is the last one, and column 1 is the reference. It can be set only after
        // btnnuevo has added the row.
        grid->item(grid->rowCount() - 1, 1)->setText(reference);
        button("btnguardar")->click();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<Tframedocumentos> frame;
    QTableWidget* grid = nullptr;
    QTemporaryDir files;
    QString chosen;
    QStringList opened;
};

QByteArray PngPicture()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Follows one file all the way: chosen, listed, saved, then opened from a second frame that knows
// only the document's key.
TEST_P(AttachedDocumentsFrame, APdfIsAttachedListedAndOpenedAgain)
{
    EXPECT_EQ(frame->objectName(), "framedocumentos");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Documento");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Referencia");
    EXPECT_FALSE(button("btnguardar")->isEnabled());
    EXPECT_EQ(grid->rowCount(), 0);

    chosen = file("contrato.pdf", "%PDF-1.4 contrato firmado");
    button("btnnuevo")->click();
    EXPECT_EQ(frame->mode(), Tframedocumentos::Mode::Insert);
    // One button with two roles: it cancels while a row is being entered or edited, and starts an
    // edit otherwise.
    EXPECT_EQ(button("btneditar")->text(), "Cancelar");
    EXPECT_FALSE(button("btnnuevo")->isEnabled());
    EXPECT_FALSE(button("btnver")->isEnabled());
    EXPECT_TRUE(button("btnguardar")->isEnabled());
    ASSERT_EQ(grid->rowCount(), 1);
    // The name is in the grid already, though nothing has been saved yet.
    EXPECT_EQ(grid->item(0, 0)->text(), "contrato.pdf");
    EXPECT_FALSE(db().inTransaction()) << "nothing is held open while the user chooses and types";
    grid->item(0, 1)->setText("firmado por el cliente");
    button("btnguardar")->click();

    EXPECT_EQ(frame->mode(), Tframedocumentos::Mode::Browse);
    EXPECT_EQ(button("btneditar")->text(), "Editar");
    EXPECT_FALSE(button("btnguardar")->isEnabled());
    ASSERT_EQ(frame->documents().size(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), "contrato.pdf");
    EXPECT_EQ(grid->item(0, 1)->text(), "firmado por el cliente");
    EXPECT_FALSE(db().inTransaction());

    // Listed again by another frame and opened without a question.
    Tframedocumentos again(dm);
    // The same key but a separate frame, so what it lists and opens can only come from the
    // database.
    again.aCompania = "01";
    again.aLocalidad = "01";
    again.aTipo = "FT";
    again.aNumero = "15";
    again.setUrlOpener([this](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    again.OpenDocumento();
    again.findChild<QPushButton*>("btnver")->click();
    ASSERT_EQ(opened.size(), 1);
    // The path lies in this frame's own folder and not where the file was chosen, so the content
    // was written out from the stored copy.
    EXPECT_TRUE(opened[0].startsWith(again.folder().path() + '/'));
    EXPECT_EQ(QFileInfo(opened[0]).fileName(), "contrato.pdf");
    QFile written(opened[0]);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4 contrato firmado"));
    // A PDF is among the types opened without asking.
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(AttachedDocumentsFrame, CancellingAnInsertLeavesTheListAsBefore)
{
    attach(file("a.pdf", "a"), "primero");
    chosen = file("b.pdf", "b");
    button("btnnuevo")->click();
    EXPECT_EQ(grid->rowCount(), 2);
    button("btneditar")->click();  // "Cancelar"
    EXPECT_EQ(frame->mode(), Tframedocumentos::Mode::Browse);
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), "a.pdf");
    // Only a.pdf was saved; the cancelled b.pdf never reached the table.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM documento_adjunto").toInt(), 1);
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(AttachedDocumentsFrame, SavingWithoutAFileRefusesAndKeepsTheRow)
{
    chosen.clear();
    button("btnnuevo")->click();
    button("btnguardar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Debe elegir el archivo que desea adjuntar."});
    // The row stays open after the refusal, so the user can still choose a file or cancel.
    EXPECT_EQ(frame->mode(), Tframedocumentos::Mode::Insert);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM documento_adjunto").toInt(), 0);
    EXPECT_FALSE(db().inTransaction());

    // Editing a row without choosing another file keeps its file and changes the reference.
    prompt.clear();
    // Cancels the refused insert. btnnuevo is disabled until then, and a click on a disabled
    // button does nothing, so attach() would fail.
    button("btneditar")->click();
    attach(file("a.pdf", "a"));
    // From here no other file is offered, so the edit can change only the reference.
    chosen.clear();
    button("btneditar")->click();
    EXPECT_EQ(frame->mode(), Tframedocumentos::Mode::Edit);
    grid->item(0, 1)->setText("revisado");
    button("btnguardar")->click();
    ASSERT_EQ(frame->documents().size(), 1);
    EXPECT_EQ(frame->documents()[0].comentario, "revisado");
    // The content is read by id from the database: saving without a new file must not blank it.
    EXPECT_EQ(AttachmentContent(db(), frame->documents()[0].id), QByteArray("a"));
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(AttachedDocumentsFrame, OtherTypesAreOpenedOnlyAfterAsking)
{
    // The content is never run here, since the opener only notes the path.
    attach(file("instalar.sh", "#!/bin/sh\nrm -rf ~\n"));
    prompt.queueAnswer(false);
    button("btnver")->click();
    EXPECT_EQ(prompt.questions.size(), 1);
    EXPECT_TRUE(prompt.questions.value(0).contains("instalar.sh"));
    EXPECT_TRUE(opened.isEmpty());
    // The folder is made when first needed; its path is empty until a document is written out.
    EXPECT_TRUE(frame->folder().path().isEmpty()) << "nothing written when the user says no";

    prompt.queueAnswer(true);
    button("btnver")->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).fileName(), "instalar.sh");
}

TEST_P(AttachedDocumentsFrame, AStoredNameWithFoldersIsWrittenInsideThePrivateFolder)
{
    // Inserted directly, because a name taken from a chosen file would not carry folders.
    Row row;
    row.insert("cia_codigo", "01");
    row.insert("loc_codigo", "01");
    row.insert("tdo_codigo", "FT");
    row.insert("trs_numero", 15);
    row.insert("nombre_archivo", "../../../escape.pdf");
    row.insert("extension", ".pdf");
    row.insert("archivo", QByteArray("%PDF"));
    db().insert(AttachedDocumentTable(), row);
    // Lists again, as the row was added behind the frame's back.
    frame->OpenDocumento();
    frame->Image1DblClick();
    ASSERT_EQ(opened.size(), 1);
    const QDir folder(frame->folder().path());
    // Only the last part of the stored name is used, below a subfolder named after the id. With id
    // 1, "../../../escape.pdf" becomes 1/escape.pdf in the frame's folder. The id also keeps files
    // of the same name apart.
    EXPECT_EQ(QFileInfo(opened[0]).absoluteFilePath(),
              folder.absoluteFilePath(QString::number(frame->documents()[0].id) + "/escape.pdf"));
    // Looks one and two levels up as well, where the stored name would have led.
    EXPECT_FALSE(QFileInfo::exists(folder.absoluteFilePath("../escape.pdf")));
    EXPECT_FALSE(QFileInfo::exists(folder.absoluteFilePath("../../escape.pdf")));
}

TEST_P(AttachedDocumentsFrame, PicturesAreShownAndADoubleClickOpensThem)
{
    // The preview as the file is chosen takes only the exact lower-case extensions;
    // "Ver" compares them lower-cased.
    chosen = file("cedula.PNG", PngPicture());
    button("btnnuevo")->click();
    EXPECT_TRUE(picture().isNull());
    button("btnguardar")->click();
    ASSERT_EQ(frame->documents().size(), 1);
    // The extension keeps the case of the file name, so comparing it with ".png" needs
    // lower-casing first.
    EXPECT_EQ(frame->documents()[0].extension, ".PNG");
    button("btnver")->click();
    EXPECT_FALSE(picture().isNull());
    // btnver shows a picture inside the frame; only the double click hands it to the opener.
    EXPECT_TRUE(opened.isEmpty());

    // The double click is sent as a real mouse event, so the label has to be on screen.
    frame->show();
    QTest::mouseDClick(frame->findChild<QLabel*>("Image1"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).fileName(), "cedula.PNG");

    chosen = file("foto.png", PngPicture());
    button("btnnuevo")->click();
    EXPECT_FALSE(picture().isNull());
    // Cancels the insert, so that the frame is closed from browse mode.
    button("btneditar")->click();

    // "Close" hides the frame and clears the picture.
    button("btncerrar")->click();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(picture().isNull());
}

TEST_P(AttachedDocumentsFrame, WithoutTheDocumentsDatabaseOnlyAMessage)
{
    // A data module that was never given a documents database, unlike the fixture's dm.
    Tfdatamodulo none(s, prompt);
    Tframedocumentos unreachable(none);
    // The user has been told already; the exception only ends the action, leaving the caller
    // nothing more to report.
    EXPECT_THROW(unreachable.OpenDocumento(), SilentAbort);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].contains("para habilitar esta opción"));
    // With an empty list "Ver" and the picture do nothing.
    frame->btnverClick();
    frame->Image1DblClick();
    EXPECT_TRUE(opened.isEmpty());
    // Still the one message from above: neither call added another.
    EXPECT_EQ(prompt.shown.size(), 1);
}

QUORBIT_ON_ALL_ENGINES(AttachedDocumentsFrame);

}  // namespace
