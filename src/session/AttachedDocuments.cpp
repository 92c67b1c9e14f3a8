/*
 * Keeps files attached to a business document as rows of a database table, and writes them out to
 * a temporary folder when they are to be opened. A chosen file is read whole into memory and then
 * inserted, or put in place of an earlier one, inside a transaction. Listing fetches the
 * descriptive columns alone, and the content is fetched by id when needed. Stored names are
 * reduced to a plain file name before they reach the disk, and the same reduced name decides
 * whether a file opens without a question.
 */
#include "session/AttachedDocuments.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace quorbit {

namespace {

const QString kTable = QStringLiteral("documento_adjunto");
const QString kKeyColumn = QStringLiteral("adj_id");
// The longest file name the table keeps.
constexpr int kNameWidth = 100;

// Leaves out archivo, so that listing a document's attachments does not load their contents.
const QString kListColumns =
    QStringLiteral("adj_id, nombre_archivo, extension, comentario, fecha, usr_codigo");

// Documents and pictures: their viewers do not run what the file holds.
const QSet<QString>& SafeExtensions()
{
    // Written in lower case and without the dot, the form in which OpensWithoutAsking looks them
    // up.
    static const QSet<QString> extensions{
        // documents
        QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("rtf"),
        QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"), QStringLiteral("xlsx"),
        QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("odt"), QStringLiteral("ods"),
        QStringLiteral("odp"),
        // pictures
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("png"),
        QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("tif"), QStringLiteral("tiff"),
        QStringLiteral("webp")};
    return extensions;
}

struct ChosenFile {
    QString name;
    QString extension;
    QByteArray content;
};

// The file to attach, read whole before any transaction begins.
ChosenFile ReadChosenFile(const QString& filePath)
{
    if (filePath.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe elegir el archivo que desea adjuntar."));
    const QFileInfo info(filePath);
    QFile file(filePath);
    // The isFile test turns away folders and paths that do not exist.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("No se pudo leer el archivo %1.").arg(info.fileName()));
    ChosenFile chosen;
    chosen.name = info.fileName().left(kNameWidth);
    const QString suffix = info.suffix();
    // Keeps the dot, which PreviewExtension counts among its four characters. Only the last suffix
    // is taken: "datos.tar.gz" gives ".gz", and a name without a suffix gives an empty text.
    chosen.extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // readAll returns whatever it managed to read even when it fails midway, so the error is
    // checked afterwards; without that check a partial file could be stored as if complete.
    chosen.content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw UserError(QStringLiteral("No se pudo leer el archivo %1.").arg(info.fileName()));
    return chosen;
}

AttachedDocument DocumentFromRow(const Row& r)
{
    AttachedDocument d;
    d.id = r.integer(QStringLiteral("adj_id"));
    d.nombre_archivo = r.text(QStringLiteral("nombre_archivo"));
    d.extension = r.text(QStringLiteral("extension"));
    d.comentario = r.text(QStringLiteral("comentario"));
    d.fecha = r.date(QStringLiteral("fecha"));
    d.usr_codigo = r.text(QStringLiteral("usr_codigo"));
    return d;
}

}  // namespace

const TableDef& AttachedDocumentTable()
{
    // The four columns indexed together are the ones ListAttachedDocuments filters by.
    static const TableDef table{kTable,
                                {{kKeyColumn, ColumnType::Integer, 0, 0, true},
                                 {QStringLiteral("cia_codigo"), ColumnType::Text, 20, 0, false},
                                 {QStringLiteral("loc_codigo"), ColumnType::Text, 20, 0, false},
                                 {QStringLiteral("tdo_codigo"), ColumnType::Text, 20, 0, false},
                                 {QStringLiteral("trs_numero"), ColumnType::BigInt, 0, 0, false},
                                 {QStringLiteral("nombre_archivo"), ColumnType::Text, kNameWidth, 0, false},
                                 {QStringLiteral("extension"), ColumnType::Text, 20, 0, false},
                                 {QStringLiteral("archivo"), ColumnType::Blob, 0, 0, false},
                                 {QStringLiteral("comentario"), ColumnType::Text, 200, 0, false},
                                 {QStringLiteral("fecha"), ColumnType::Date, 0, 0, false},
                                 {QStringLiteral("usr_codigo"), ColumnType::Text, 20, 0, false}},
                                {kKeyColumn},
                                {{{QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"),
                                   QStringLiteral("tdo_codigo"), QStringLiteral("trs_numero")},
                                  false}},
                                true};
    return table;
}

void EnsureAttachedDocumentTable(Database& docs)
{
    // A table created here already has the key column, so the check that follows returns at once;
    // only a table that existed before can go further.
    CreateMissingTables(docs, {AttachedDocumentTable()});
    if (docs.hasColumn(kTable, kKeyColumn))
        return;
    // A table of an older program, keyed by the document and the file name only.
    // SQLite cannot add an auto-numbered key to a table; the program makes that
    // database itself, always with the key.
    if (docs.engine() == Engine::SQLite)
        throw DatabaseError(QStringLiteral("La tabla documento_adjunto no tiene la columna adj_id."));
    Transaction tx(docs);
    docs.exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(kTable, kKeyColumn, docs.dialect().identityColumn()));
    tx.commit();
}

QList<AttachedDocument> ListAttachedDocuments(Database& docs, const AttachedDocumentKey& key)
{
    // Newest first, with undated rows at the end. The CASE fixes their place because engines
    // differ on where NULL sorts, and the name and id give rows of the same date a steady order.
    QList<AttachedDocument> list;
    const QList<Row> rows = docs.rows(
        QStringLiteral("SELECT %1 FROM documento_adjunto WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                       "AND trs_numero = ? "
                       "ORDER BY CASE WHEN fecha IS NULL THEN 1 ELSE 0 END, fecha DESC, nombre_archivo, adj_id")
            .arg(kListColumns),
        {key.cia_codigo, key.loc_codigo, key.tdo_codigo, key.trs_numero});
    for (const Row& r : rows)
        list << DocumentFromRow(r);
    return list;
}

void AttachDocument(Database& docs, const AttachedDocumentKey& key, const QString& filePath, const QString& comment,
                    const QString& user)
{
    const ChosenFile chosen = ReadChosenFile(filePath);
    Transaction tx(docs);
    Row row;
    row.insert(QStringLiteral("cia_codigo"), key.cia_codigo);
    row.insert(QStringLiteral("loc_codigo"), key.loc_codigo);
    row.insert(QStringLiteral("tdo_codigo"), key.tdo_codigo);
    row.insert(QStringLiteral("trs_numero"), key.trs_numero);
    row.insert(QStringLiteral("nombre_archivo"), chosen.name);
    row.insert(QStringLiteral("extension"), chosen.extension);
    row.insert(QStringLiteral("archivo"), chosen.content);
    row.insert(QStringLiteral("comentario"), comment);
    // The date comes from the database, so it does not depend on the clock of the user's machine.
    row.insert(QStringLiteral("fecha"), docs.serverDate());
    row.insert(QStringLiteral("usr_codigo"), user);
    docs.insert(AttachedDocumentTable(), row);
    tx.commit();
}

void UpdateAttachment(Database& docs, qint64 id, const QString& filePath, const QString& comment)
{
    Row row;
    row.insert(QStringLiteral("comentario"), comment);
    // An empty path changes the comment alone and leaves the stored file as it was. A path of
    // blanks is not empty here, so ReadChosenFile refuses it. The date and user of the first
    // attachment stay in either case.
    if (!filePath.isEmpty()) {
        const ChosenFile chosen = ReadChosenFile(filePath);
        row.insert(QStringLiteral("nombre_archivo"), chosen.name);
        row.insert(QStringLiteral("extension"), chosen.extension);
        row.insert(QStringLiteral("archivo"), chosen.content);
    }
    Transaction tx(docs);
    Row key;
    key.insert(kKeyColumn, id);
    // Any count other than one means the row was not there to update, and the exception leaves
    // before the commit.
    if (docs.update(AttachedDocumentTable(), key, row) != 1)
        throw UserError(QStringLiteral("El documento adjunto ya no existe."));
    tx.commit();
}

QByteArray AttachmentContent(Database& docs, qint64 id)
{
    // A missing row is an error, whereas a row whose archivo is NULL gives an empty array.
    const std::optional<Row> r =
        docs.row(QStringLiteral("SELECT archivo FROM documento_adjunto WHERE adj_id = ?"), {id});
    if (!r)
        throw UserError(QStringLiteral("El documento adjunto ya no existe."));
    return r->valueOf(QStringLiteral("archivo")).toByteArray();
}

QString SafeAttachmentFileName(const QString& storedName)
{
    QString name = storedName.trimmed();
    // Both separators are looked for on every platform, since a name may have been stored on
    // another: "C:\docs\nota.pdf" becomes "nota.pdf". With neither present the result is -1 and
    // nothing is cut.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // Replaces control characters and those Windows does not allow in file names, so "a:b?.pdf"
    // becomes "a_b_.pdf".
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringLiteral(":*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // Trimmed again because the cut can expose blanks that followed a separator.
    name = name.trimmed();
    // Only dots ("." or ".."), or nothing, names no file.
    bool onlyDots = true;
    for (const QChar c : name)
        onlyDots = onlyDots && c == QLatin1Char('.');
    return onlyDots ? QStringLiteral("documento") : name;
}

// Four characters including the dot: ".JPEG" becomes ".jpe", which is why IsPreviewPicture lists
// that form, and ".docx" becomes ".doc".
QString PreviewExtension(const QString& extension) { return extension.toLower().left(4); }

bool IsPreviewPicture(const QString& extension)
{
    static const QStringList pictures{QStringLiteral(".jpe"), QStringLiteral(".jpg"), QStringLiteral(".png"),
                                      QStringLiteral(".bmp")};
    return pictures.contains(PreviewExtension(extension));
}

bool OpensWithoutAsking(const QString& fileName)
{
    // Judges the name that AttachmentFolder::write would give the file, not the stored one.
    const QString name = SafeAttachmentFileName(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name with no dot, or with its only dot in front, has no extension to judge and is not
    // accepted. The last extension decides: "factura.pdf.exe" is looked up as "exe" and gives
    // false.
    if (dot <= 0)
        return false;
    return SafeExtensions().contains(name.mid(dot + 1).toLower());
}

AttachmentFolder::AttachmentFolder() = default;
// Destroying the QTemporaryDir removes the folder with its files, so the paths that write returned
// hold only while this object lives.
AttachmentFolder::~AttachmentFolder() = default;

// Empty until the first write, which is what creates the folder.
QString AttachmentFolder::path() const { return m_dir ? m_dir->path() : QString(); }

QString AttachmentFolder::write(qint64 id, const QString& storedName, const QByteArray& content)
{
    // On Unix-like systems a folder needs the execute permission to be entered, so the folders
    // carry it and the written file does not.
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!m_dir) {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorbit-documentos-XXXXXX"));
        if (!dir->isValid())
            throw UserError(QStringLiteral("No se pudo crear la carpeta temporal de los documentos."));
        QFile::setPermissions(dir->path(), ownerOnly);
        // Kept only once the folder is known to exist, so after a failure the next write tries
        // again.
        m_dir = std::move(dir);
    }
    // A subfolder per id keeps two attachments of the same name apart; writing the same id and
    // name again replaces the earlier file.
    const QString folder = m_dir->filePath(QString::number(id));
    if (!QDir().mkpath(folder))
        throw UserError(QStringLiteral("No se pudo crear la carpeta temporal de los documentos."));
    QFile::setPermissions(folder, ownerOnly);
    const QString path = folder + QLatin1Char('/') + SafeAttachmentFileName(storedName);
    QFile file(path);
    // A write shorter than the content counts as a failure, so no path to a partial file is
    // returned.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        throw UserError(QStringLiteral("No se pudo escribir el archivo %1.").arg(QFileInfo(path).fileName()));
    }
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

}  // namespace quorbit
