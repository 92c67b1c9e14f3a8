#pragma once

#include "platform/Database.h"
#include "platform/TableDef.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <memory>

class QTemporaryDir;

namespace quorbit {

// Files attached to one document (scanned identity cards, signed contracts,
// pictures), kept as blobs in `documento_adjunto` of the companion documents
// database. Every attachment has a key of its own (adj_id), so two files of one
// document with the same name are two rows with two contents. Each write runs in a
// transaction of its own on the documents connection, independent of the main one.

// The document the files belong to.
struct AttachedDocumentKey {
    QString cia_codigo;
    QString loc_codigo;
    QString tdo_codigo;
    qint64 trs_numero = 0;
};

// One attachment as listed (its content is read apart, when it is shown).
struct AttachedDocument {
    qint64 id = 0;            // adj_id
    QString nombre_archivo;   // file name without folder, as chosen
    QString extension;        // with the dot, as chosen (case kept)
    QString comentario;       // the reference typed beside it
    QDate fecha;              // the day it was attached
    QString usr_codigo;
};

// The table of the documents database: adj_id is an auto-numbered key.
const TableDef& AttachedDocumentTable();

// Creates documento_adjunto when the documents database lacks it. A table made by
// an older program without adj_id gets the column (numbering its rows) on the server
// engines.
void EnsureAttachedDocumentTable(Database& docs);

// The document's attachments, the newest day first (rows without a day last), then
// by file name and order of attaching.
QList<AttachedDocument> ListAttachedDocuments(Database& docs, const AttachedDocumentKey& key);

// Reads the file first (a file that cannot be read refuses with UserError before
// anything is written), then writes the row with its content and commits. A failure
// rolls the documents transaction back; nothing stays half written.
void AttachDocument(Database& docs, const AttachedDocumentKey& key, const QString& filePath,
                      const QString& comment, const QString& user);

// Changes the reference of an attachment and, when filePath is not empty, its file
// (name, extension and content), in one transaction as above.
void UpdateAttachment(Database& docs, qint64 id, const QString& filePath, const QString& comment);

// The content of one attachment; UserError when the row is gone.
QByteArray AttachmentContent(Database& docs, qint64 id);

// The name a stored file name is written under: its last path component only
// ("../../x.sh" gives "x.sh"), separators of either kind and characters no file
// system takes replaced by '_'; "documento" when nothing usable is left.
QString SafeAttachmentFileName(const QString& storedName);

// The extension as the preview compares it: lower case, cut to 4 characters
// (".jpeg" becomes ".jpe").
QString PreviewExtension(const QString& extension);
// ".jpe", ".jpg", ".png" and ".bmp": shown in the frame's picture.
bool IsPreviewPicture(const QString& extension);
// Documents and pictures (pdf, images, office and text documents) open without a
// question; any other type (a program, a script, a link, no extension) could run
// something, so the user is asked first.
bool OpensWithoutAsking(const QString& fileName);

// A private folder (owner-only) where attachments are written before they are
// opened; removed with the object. Each attachment gets a subfolder named by its key,
// so two files of the same name do not overwrite each other.
class AttachmentFolder {
public:
    AttachmentFolder();
    ~AttachmentFolder();
    AttachmentFolder(const AttachmentFolder&) = delete;
    AttachmentFolder& operator=(const AttachmentFolder&) = delete;

    // Writes the content under the safe form of the name; the path written.
    // UserError when the folder or the file cannot be written.
    QString write(qint64 id, const QString& storedName, const QByteArray& content);
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

}  // namespace quorbit
