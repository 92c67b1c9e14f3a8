/*
 * Shows the files attached to one transaction as a panel laid over a host widget, and lets the
 * user add, replace, preview and open them. showForDocument stores the transaction's key and loads
 * the list; after that m_mode decides which buttons work. Grid rows and m_list share their
 * indexes, except for the extra last row while a document is being added. Nothing is written until
 * Guardar, which stores the row being worked on and reads the list again.
 */
#include "session/ui/Tframedocumentos.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "session/DataModule.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QAbstractItemDelegate>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Shown for any UserError raised while the documents database is being reached; the actual cause
// goes only to the log.
const QString kUnavailable = QStringLiteral(
    "La base de datos de documentos no está disponible. Comuníquese con su proveedor de Quorbit para habilitar "
    "esta opción.");

enum Column { ColDocument = 0, ColReference = 1 };

// Setting the flags outright replaces Qt's defaults, under which a new item would be editable. The
// grid takes ownership when the item is set into it.
QTableWidgetItem* NewItem(const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

}  // namespace

// Choosing a file and opening one go through the callables m_chooseFile and m_openUrl, set here to
// the standard file dialog and the desktop's own opener.
Tframedocumentos::Tframedocumentos(Tfdatamodulo& dm, QWidget* parent)
    : QFrame(parent)
    , m_dm(dm)
    , m_grid(new QTableWidget(0, 2, this))
    , m_nuevo(new QPushButton(QStringLiteral("Nuevo"), this))
    , m_editar(new QPushButton(QStringLiteral("Editar"), this))
    , m_guardar(new QPushButton(QStringLiteral("Guardar"), this))
    , m_ver(new QPushButton(QStringLiteral("Ver"), this))
    , m_cerrar(new QPushButton(QStringLiteral("Close"), this))
    , m_picture(new QLabel(this))
    , m_chooseFile([this] { return QFileDialog::getOpenFileName(this, QStringLiteral("Abrir")); })
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("framedocumentos"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Documento"), QStringLiteral("Referencia")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(ColDocument, 200);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_nuevo->setObjectName(QStringLiteral("btnnuevo"));
    m_editar->setObjectName(QStringLiteral("btneditar"));
    m_guardar->setObjectName(QStringLiteral("btnguardar"));
    m_ver->setObjectName(QStringLiteral("btnver"));
    m_cerrar->setObjectName(QStringLiteral("btncerrar"));
    // In a dialog, an auto-default button can be pressed by the Enter key; here Enter would then
    // start an action while a reference is being typed.
    for (QPushButton* b : {m_nuevo, m_editar, m_guardar, m_ver, m_cerrar})
        b->setAutoDefault(false);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setToolTip(QStringLiteral("Doble clic para expandir"));
    m_picture->setScaledContents(true);
    m_picture->setMinimumSize(160, 120);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Documento"), this);
    caption->setObjectName(QStringLiteral("lbltitulo"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    title->addWidget(caption, 1);
    title->addWidget(m_cerrar);
    layout->addLayout(title);
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 2);
    body->addWidget(m_picture, 1);
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_nuevo, m_editar, m_guardar, m_ver})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    const auto run = [this](void (Tframedocumentos::*handler)()) {
        return [this, handler] { RunAction(m_dm.prompt(), [this, handler] { (this->*handler)(); }); };
    };
    connect(m_nuevo, &QPushButton::clicked, this, run(&Tframedocumentos::btnnuevoClick));
    connect(m_editar, &QPushButton::clicked, this, run(&Tframedocumentos::btneditarClick));
    connect(m_guardar, &QPushButton::clicked, this, run(&Tframedocumentos::btnguardarClick));
    connect(m_ver, &QPushButton::clicked, this, run(&Tframedocumentos::btnverClick));
    connect(m_cerrar, &QPushButton::clicked, this, run(&Tframedocumentos::btncerrarClick));
    // Comes after the buttons exist, because setMode enables and labels them. The explicit hide
    // keeps the panel from appearing along with its parent; showForDocument is what shows it.
    setMode(Mode::Browse);
    hide();
}

Tframedocumentos::~Tframedocumentos() = default;

AttachedDocumentKey Tframedocumentos::key() const
{
    // The number is kept as text and converted here: " 0042 " becomes 42, and text that is not a
    // number becomes 0.
    return {aCompania, aLocalidad, aTipo, aNumero.trimmed().toLongLong()};
}

Database& Tframedocumentos::documentsDatabase()
{
    try {
        Database& docs = m_dm.documents();
        // The table is ensured at each access, so callers can read or write at once with the
        // reference they get.
        EnsureAttachedDocumentTable(docs);
        return docs;
    } catch (const UserError& e) {
        qWarning("Documents database: %s", qPrintable(e.text()));
        m_dm.prompt().warning(kUnavailable);
        // The user has already been told, so the original error is replaced by one that only ends
        // the action. Other kinds of exception pass through untouched.
        throw SilentAbort();
    }
}

void Tframedocumentos::OpenDocumento()
{
    Database& docs = documentsDatabase();
    // The list is read before anything else changes; if that throws, the mode and the grid stay as
    // they were.
    m_list = ListAttachedDocuments(docs, key());
    setMode(Mode::Browse);
    showList();
}

void Tframedocumentos::showList()
{
    // Going through zero rows drops the old items, including a row prepared for a new document and
    // any reference made editable.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(m_list.size()));
    for (int r = 0; r < m_list.size(); ++r) {
        m_grid->setItem(r, ColDocument, NewItem(m_list.at(r).nombre_archivo, false));
        m_grid->setItem(r, ColReference, NewItem(m_list.at(r).comentario, false));
    }
    if (!m_list.isEmpty())
        m_grid->setCurrentCell(0, ColDocument);
}

void Tframedocumentos::setMode(Mode mode)
{
    m_mode = mode;
    const bool browsing = mode == Mode::Browse;
    m_nuevo->setEnabled(browsing);
    m_ver->setEnabled(browsing);
    // This button is Editar while browsing and Cancelar otherwise, so it is useful in both modes
    // and stays enabled.
    m_editar->setEnabled(true);
    m_guardar->setEnabled(!browsing);
    m_editar->setText(browsing ? QStringLiteral("Editar") : QStringLiteral("Cancelar"));
    if (browsing) {
        // Row and path belong to one insert or edit. Clearing them here keeps a file chosen and
        // then cancelled from being saved with the next document.
        m_editRow = -1;
        m_chosenPath.clear();
    }
}

const AttachedDocument* Tframedocumentos::currentDocument() const
{
    const int row = m_grid->currentRow();
    // The row added for a new document has no entry in m_list: with three documents it is row 3,
    // and the result is null. The pointer refers into m_list and is good only until the list is
    // loaded again.
    return row >= 0 && row < m_list.size() ? &m_list.at(row) : nullptr;
}

void Tframedocumentos::chooseFile()
{
    const QString path = m_chooseFile ? m_chooseFile() : QString();
    // Cancelling the dialog leaves the mode, the row and the earlier path alone, so the user can
    // still type a reference.
    if (path.isEmpty())
        return;
    m_chosenPath = path;
    const QFileInfo info(path);
    // m_editRow must already be set, which is why both callers assign it before they come here.
    m_grid->item(m_editRow, ColDocument)->setText(info.fileName());
    // Only these exact extensions are previewed as the file is chosen.
    const QString extension = QLatin1Char('.') + info.suffix();
    if (extension == QLatin1String(".jpg") || extension == QLatin1String(".png") ||
        extension == QLatin1String(".bmp")) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            showPicture(file.readAll());
    }
}

void Tframedocumentos::btnnuevoClick()
{
    if (m_mode != Mode::Browse)
        return;
    // The new row goes at the end, so the rows above it keep matching m_list. Only its reference
    // can be typed; the name comes from the chosen file.
    m_editRow = m_grid->rowCount();
    m_grid->setRowCount(m_editRow + 1);
    m_grid->setItem(m_editRow, ColDocument, NewItem(QString(), false));
    m_grid->setItem(m_editRow, ColReference, NewItem(QString(), true));
    m_grid->setCurrentCell(m_editRow, ColReference);
    setMode(Mode::Insert);
    chooseFile();
}

void Tframedocumentos::btneditarClick()
{
    if (m_mode != Mode::Browse) {
        // "Cancelar": the row prepared is dropped; nothing was written.
        setMode(Mode::Browse);
        showList();
        return;
    }
    if (!currentDocument())
        return;
    m_editRow = m_grid->currentRow();
    // Only this row's reference is opened for typing. The change needs no undoing, as showList
    // builds new items after a save or a cancel.
    m_grid->item(m_editRow, ColReference)->setFlags(m_grid->item(m_editRow, ColReference)->flags() |
                                                     Qt::ItemIsEditable);
    setMode(Mode::Edit);
    chooseFile();
}

void Tframedocumentos::btnguardarClick()
{
    if (m_mode == Mode::Browse)
        return;
    // The reference being typed is taken too.
    if (QWidget* editor = m_grid->indexWidget(m_grid->currentIndex()))
        emit m_grid->itemDelegate()->commitData(editor);
    // An open cell editor keeps its text to itself until it is committed, so the item can be read
    // only after the step above.
    const QString comment = m_grid->item(m_editRow, ColReference)->text();
    Database& docs = documentsDatabase();
    // In an edit m_editRow is a row of m_list and gives the id; in an insert it lies past the end
    // and must not be used as an index. If the write throws, the mode and the row stay, and the
    // user can try again or cancel.
    if (m_mode == Mode::Insert)
        AttachDocument(docs, key(), m_chosenPath, comment, m_dm.session().CurrentUser);
    else
        UpdateAttachment(docs, m_list.at(m_editRow).id, m_chosenPath, comment);
    OpenDocumento();
}

void Tframedocumentos::btncerrarClick()
{
    if (m_mode != Mode::Browse) {
        // An unsaved row is dropped, so the panel is back in Browse when it is next shown.
        setMode(Mode::Browse);
        showList();
    }
    hide();
    m_picture->clear();
}

void Tframedocumentos::showPicture(const QByteArray& content)
{
    QPixmap picture;
    // Content that cannot be decoded clears the label, so the picture of another document does not
    // stay on view.
    if (picture.loadFromData(content))
        m_picture->setPixmap(picture);
    else
        m_picture->clear();
}

void Tframedocumentos::ShowDocumento(bool aOpen)
{
    if (m_mode != Mode::Browse)
        return;
    const AttachedDocument* current = currentDocument();
    if (!current)
        return;
    // Copied because the pointer would dangle if m_list were loaded again while the content is
    // read or the question below is on screen.
    const AttachedDocument document = *current;
    const QByteArray content = AttachmentContent(documentsDatabase(), document.id);
    // With aOpen false a picture is shown inside the panel; with aOpen true, or for any other kind
    // of file, it goes on to be opened outside.
    if (!aOpen && IsPreviewPicture(document.extension)) {
        showPicture(content);
        return;
    }
    if (!OpensWithoutAsking(document.nombre_archivo) &&
        !m_dm.prompt().confirm(QStringLiteral("El archivo %1 no es un documento ni una imagen: al abrirlo podría "
                                              "ejecutar un programa. ¿Desea abrirlo?")
                                   .arg(SafeAttachmentFileName(document.nombre_archivo))))
        return;
    // The content is written to a file only after any question has been answered with yes; a no
    // ends the action above with nothing written.
    const QString path = m_folder.write(document.id, document.nombre_archivo, content);
    if (!m_openUrl || !m_openUrl(QUrl::fromLocalFile(path)))
        throw UserError(QStringLiteral("No se pudo abrir el archivo %1.").arg(QFileInfo(path).fileName()));
}

bool Tframedocumentos::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonDblClick) {
        RunAction(m_dm.prompt(), [this] { Image1DblClick(); });
        // The double click counts as handled, so the label does not process it as well.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

bool Tframedocumentos::showForDocument(QWidget* host, const QString& type, const QString& number)
{
    if (number.trimmed().isEmpty()) {
        m_dm.prompt().info(QStringLiteral("STOP!!! Antes de continuar, debe digitar un número de transacción."));
        return false;
    }
    const Session& s = m_dm.session();
    // These four fields are what key() is built from, so they have to be set before OpenDocumento
    // runs. Company and location are those of the session at this moment.
    aCompania = s.CurrentCompany;
    aLocalidad = s.CurrentLocation;
    aTipo = type.trimmed();
    aNumero = number.trimmed();
    // If the list cannot be loaded, the panel is not brought up and the caller gets false.
    if (!RunAction(m_dm.prompt(), [this] { OpenDocumento(); }))
        return false;
    // The panel covers the whole host, and raise() puts it above its sibling widgets, which would
    // otherwise hide parts of it.
    setGeometry(host->rect());
    raise();
    show();
    return true;
}

}  // namespace quorbit
