#pragma once

#include "session/AttachedDocuments.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class QUrl;

namespace quorbit {

class Tfdatamodulo;

// "Documento": the files attached to one document (identity cards, contracts,
// pictures), kept in the companion documents database. The host sets the key
// (aCompania, aLocalidad, aTipo, aNumero), calls OpenDocumento and shows the frame.
//
// "Nuevo" and "Editar" only prepare the row (the file chosen, the reference typed);
// "Guardar" writes it in one short transaction of the documents connection, and
// "Cancelar" drops it. No transaction stays open while the user chooses or types.
class Tframedocumentos : public QFrame {
    Q_OBJECT
public:
    enum class Mode { Browse, Insert, Edit };
    using FileChooser = std::function<QString()>;
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit Tframedocumentos(Tfdatamodulo& dm, QWidget* parent = nullptr);
    ~Tframedocumentos() override;

    // The document whose files are listed; aNumero holds an integer.
    QString aCompania;
    QString aLocalidad;
    QString aTipo;
    QString aNumero;

    // Connects the documents database when needed and lists the key's files. When
    // the database cannot be reached the message is shown and SilentAbort stops the
    // calling handler.
    void OpenDocumento();
    // "Anexo" of a document window: the files of the document of the current company
    // and location listed (OpenDocumento) and the frame shown over the whole of
    // `host`. Without a number: "STOP!!! Antes de continuar, debe digitar un número de
    // transacción." and false (the host puts the cursor back), as when the list
    // cannot be opened.
    bool showForDocument(QWidget* host, const QString& type, const QString& number);
    // Shows the current file: a picture in the frame's picture unless aOpen; any
    // other file, or any file with aOpen, is written to a private temporary folder
    // and opened with the program the system gives it (after a question for a file
    // that is neither a document nor a picture). Nothing while the list is empty.
    void ShowDocumento(bool aOpen);

    void btnnuevoClick();
    void btneditarClick();
    void btnguardarClick();
    void btnverClick() { ShowDocumento(false); }
    void btncerrarClick();
    void Image1DblClick() { ShowDocumento(true); }

    Mode mode() const { return m_mode; }
    const QList<AttachedDocument>& documents() const { return m_list; }
    // The private folder files are written to before they are opened.
    const AttachmentFolder& folder() const { return m_folder; }

    // The file-open dialog and the system's "open" (tests replace them).
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AttachedDocumentKey key() const;
    Database& documentsDatabase();
    void showList();
    // Edit or insert begun / ended: the buttons as the mode wants them.
    void setMode(Mode mode);
    void chooseFile();
    void showPicture(const QByteArray& content);
    const AttachedDocument* currentDocument() const;

    Tfdatamodulo& m_dm;
    QTableWidget* m_grid;
    QPushButton* m_nuevo;
    QPushButton* m_editar;
    QPushButton* m_guardar;
    QPushButton* m_ver;
    QPushButton* m_cerrar;
    QLabel* m_picture;
    QList<AttachedDocument> m_list;
    Mode m_mode = Mode::Browse;
    int m_editRow = -1;      // the grid row being inserted or edited
    QString m_chosenPath;    // the file chosen for that row; empty: none (an edit keeps the file)
    AttachmentFolder m_folder;
    FileChooser m_chooseFile;
    UrlOpener m_openUrl;
};

}  // namespace quorbit
