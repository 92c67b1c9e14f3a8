#pragma once

#include <QImage>
#include <QString>

namespace quorbit::test {

// Writes a black picture of width x height pixels to `path` (its format by the file's
// ending), at `dotsPerMillimetre` when given; the path, or an empty text when it could
// not be written.
inline QString WriteTestPicture(const QString& path, int width, int height, int dotsPerMillimetre = 0)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::black);
    if (dotsPerMillimetre > 0) {
        picture.setDotsPerMeterX(dotsPerMillimetre * 1000);
        picture.setDotsPerMeterY(dotsPerMillimetre * 1000);
    }
    return picture.save(path) ? path : QString();
}

}  // namespace quorbit::test
