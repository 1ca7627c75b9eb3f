/*
 * Turns a font choice and a UTF-8 string into pixels on a drawing surface. MakeTextHook captures
 * the choice by value, and each request then builds its font through MakeFont, which passes the
 * family through ResolveFamily, draws into the request's pixel buffer and returns the line height
 * and the box covered.
 */
#include "platform/qt/qt_text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "shell/exit_hint.h"
#include "shell/saver_window_design.h"

namespace tamaro::qt {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

FontChoice SaverFont() { return FontChoice{Utf8(form1::kFontFamily), form1::kFontPoints, false, form1::kFontItalic}; }
FontChoice HintFont() { return FontChoice{Utf8(form1::kFontFamily), hint::kTextPoints, true, false}; }

QString ResolveFamily(const QString& family) {
  // fontconfig knows no alias from the Windows Japanese fonts to the IPA
  // fonts, so the mapping lives here: proportional to proportional.
  if (family == QStringLiteral("ＭＳ Ｐゴシック") || family == QStringLiteral("MS PGothic"))
    return QStringLiteral("IPAPGothic");
  if (family == QStringLiteral("ＭＳ ゴシック") || family == QStringLiteral("MS Gothic"))
    return QStringLiteral("IPAGothic");
  return family;
}

QFont MakeFont(const FontChoice& choice, double pixels_per_point) {
  QFont font(ResolveFamily(choice.family));
  // 9 points at 96/72 pixels per point give 12. The floor of 1 is there because Qt rejects a pixel
  // size of zero.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(choice.points * pixels_per_point))));
  font.setBold(choice.bold);
  font.setItalic(choice.italic);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

TextHook MakeTextHook(const FontChoice& choice) {
  return [choice](const TextRequest& req) {
    // Wraps the caller's buffer without copying, so painting writes straight into it; rows must be
    // packed at four bytes a pixel.
    QImage image(reinterpret_cast<uchar*>(req.pixels), req.width, req.height, req.width * 4,
                 QImage::Format_RGB32);
    QFont font = MakeFont(choice, req.pixels_per_point);
    QFontMetrics metrics(font);
    QString text = QString::fromUtf8(req.text.data(), static_cast<qsizetype>(req.text.size()));
    {
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(QColor::fromRgb(static_cast<QRgb>(req.colour)));
      // drawText places the baseline, while the request gives the top: top 10 with ascent 11 draws
      // at 21.
      painter.drawText(QPoint(req.x, req.y + metrics.ascent()), text);
    }
    const int right = req.x + metrics.horizontalAdvance(text);
    return TextResult{metrics.height(), Rect{req.x, req.y, right, req.y + metrics.height()}};
  };
}

}  // namespace tamaro::qt
