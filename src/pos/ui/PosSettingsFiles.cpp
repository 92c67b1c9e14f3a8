/*
 * Reads the weighed-code layout from the fixed folder and warns the user through Prompt when the
 * read throws a UserError. Whatever cannot be read keeps the default of WeighedCodeLayout.
 */
#include "pos/ui/PosSettingsFiles.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/SettingsFileReader.h"

#include <QDir>

namespace quorbit {

WeighedCodeLayout ReadWeighedCodeLayout(const QString& fixedFolder, Prompt& prompt)
{
    WeighedCodeLayout layout;
    std::optional<QByteArray> content;
    try {
        content = ReadSettingsFile(QDir(fixedFolder).filePath(QStringLiteral("articulopesado.txt")));
    } catch (const UserError& e) {
        prompt.warning(e.text());
        return layout;
    }
    if (!content)
        return layout;
    const QStringList lines = SettingsLines(*content);
    int* numbers[] = {&layout.articleLength, &layout.weightDigits, &layout.startPosition};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = i < lines.size() ? lines.at(i).trimmed().toInt(&ok) : 0;
        // Zero and negative numbers end the reading too. Fields already filled stay: a first line
        // of 6 followed by a word changes only the article length.
        if (!ok || value <= 0)
            return layout;
        *numbers[i] = value;
    }
    const QString prefix = lines.size() > 3 ? lines.at(3).trimmed() : QString();
    layout.prefix = prefix.isEmpty() ? QStringLiteral("99") : prefix;
    return layout;
}

}  // namespace quorbit
