/*
 * Paints the toolbar icons and the logo at run time into transparent pixmaps of the requested
 * size. Each shape is placed in fractions of that size, so one drawing serves any button size.
 * Several buttons share badge, a coloured rounded plate with an optional bold white label. The
 * logo is a gradient plate with a centred label whose font follows the pixmap's size.
 */
#include "Glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace Glyphs {

namespace {

// The transparent fill lets the corners that are not painted show the button's background.
QPixmap canvas(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// The border is the fill colour darkened by the factor 140. An empty text draws the plate alone,
// as Close uses it.
void badge(QPainter &p, const QRectF &r, const QColor &colour, const QString &text, qreal fontPx)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 1.5));
    p.setBrush(colour);
    p.drawRoundedRect(r, 6, 6);
    if (text.isEmpty())
        return;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // The pixel size is truncated: a size of 32 gives 32 × 0.26 = 8.32, so 8 px.
    f.setPixelSize(int(fontPx));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

QIcon icon(Button button, int size)
{
    QPixmap pm = canvas(size, size);
    QPainter p(&pm);
    // The plate takes the central 80%: for a size of 32 it runs from 3.2 to 28.8 on both axes.
    const QRectF r(size * 0.1, size * 0.1, size * 0.8, size * 0.8);
    switch (button) {
    case Button::Close: {
        // A bare plate, then a white cross from 0.32 to 0.68 of the size.
        badge(p, r, QColor(0xB0, 0x30, 0x30), QString(), 0);
        p.setPen(QPen(Qt::white, size * 0.1, Qt::SolidLine, Qt::RoundCap));
        const qreal a = size * 0.32, b = size * 0.68;
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(a, b), QPointF(b, a));
        break;
    }
    // The bottom sheet is drawn last, so it lies over the printer's body.
    case Button::Print: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(size * 0.3, size * 0.12, size * 0.4, size * 0.3));
        p.setBrush(QColor(0x60, 0x70, 0x80));
        p.drawRoundedRect(QRectF(size * 0.12, size * 0.38, size * 0.76, size * 0.32), 4, 4);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(size * 0.3, size * 0.58, size * 0.4, size * 0.3));
        break;
    }
    case Button::ExportText:
        badge(p, r, QColor(0x30, 0x60, 0xA0), QStringLiteral("TXT"), size * 0.26);
        break;
    case Button::ExportSpreadsheet:
        badge(p, r, QColor(0x20, 0x80, 0x40), QStringLiteral("XLS"), size * 0.26);
        break;
    case Button::Information:
        badge(p, r, QColor(0x20, 0x70, 0xC0), QStringLiteral("i"), size * 0.55);
        break;
    case Button::Find: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x20, 0x40, 0x70), size * 0.09, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(QColor(0xD0, 0xE4, 0xF8));
        p.drawEllipse(QRectF(size * 0.15, size * 0.15, size * 0.45, size * 0.45));
        p.drawLine(QPointF(size * 0.55, size * 0.55), QPointF(size * 0.85, size * 0.85));
        break;
    }
    case Button::OpenArchive: {
        // A drawer of the archive, pulled out.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x5A, 0x40, 0x20), 1.5));
        p.setBrush(QColor(0xC8, 0x9A, 0x5C));
        p.drawRoundedRect(QRectF(size * 0.12, size * 0.14, size * 0.76, size * 0.34), 3, 3);
        p.setBrush(QColor(0xE0, 0xB8, 0x80));
        p.drawRoundedRect(QRectF(size * 0.12, size * 0.52, size * 0.76, size * 0.34), 3, 3);
        p.setPen(QPen(QColor(0x5A, 0x40, 0x20), size * 0.06, Qt::SolidLine, Qt::RoundCap));
        // Each handle sits at its drawer's middle: 0.52 + 0.34 / 2 = 0.69, and 0.14 + 0.34 / 2 =
        // 0.31.
        p.drawLine(QPointF(size * 0.4, size * 0.69), QPointF(size * 0.6, size * 0.69));
        p.drawLine(QPointF(size * 0.4, size * 0.31), QPointF(size * 0.6, size * 0.31));
        break;
    }
    }
    // Painting ends before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

QPixmap logo(int width, int height)
{
    QPixmap pm = canvas(width, height);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(0x1E, 0x4E, 0x8C));
    g.setColorAt(1, QColor(0x3A, 0x86, 0xC8));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The plate is inset by one pixel so that its antialiased edge stays inside the pixmap.
    p.drawRoundedRect(QRectF(1, 1, width - 2, height - 2), 6, 6);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    // The font is half the height or 40% of the width, whichever is smaller, and never below 8 px:
    // 64 × 64 gives min(32, 25) = 25.
    f.setPixelSize(qMax(8, qMin(height * 5 / 10, width * 4 / 10)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, width, height), Qt::AlignCenter, QStringLiteral("VT"));
    p.end();
    return pm;
}

} // namespace Glyphs
