/*
 * Offers the fixed window sizes, works out where a chosen one goes on the screen, and moves the
 * window size to and from the settings list as decimal text.
 */
#include "shell/WindowSizes.h"

#include "records/QuilletError.h"
#include "records/Settings.h"

const QList<WindowSizeItem>& windowSizeItems()
{
    static const QList<WindowSizeItem> items = {
        {QStringLiteral("640 x 480"), 600, 400, 640},      {QStringLiteral("800 x 600"), 750, 560, 800},
        {QStringLiteral("1024 x 768"), 980, 700, 1024},    {QStringLiteral("1280 x 1024"), 1220, 980, 1280},
        {QStringLiteral("1600 x 1200"), 1540, 1140, 1600},
    };
    return items;
}

QRect placeWindowSize(const WindowSizeItem& item, QSize screen, QSize minimum)
{
    QSize size(item.width, item.height);
    // Only the width is tested. The 1024 x 768 item on a 1000 x 700 screen becomes 980 x 680,
    // placed at left 10, top 10 if the minimum is no larger.
    if (screen.width() < item.minScreenWidth)
        size = QSize(screen.width() - 20, screen.height() - 20);
    size = size.expandedTo(minimum);
    const int top = (screen.height() - size.height()) / 2;
    const int left = (screen.width() - size.width()) / 2;
    return QRect(QPoint(left, top), size);
}

void storeWindowSize(QStringList& settings, QSize size)
{
    SetSetting(settings, SettingKeys::IniWidth, QString::number(size.width()));
    SetSetting(settings, SettingKeys::IniHeight, QString::number(size.height()));
}

void readStoredWindowSize(const QStringList& settings, QSize& size)
{
    const auto stored = [&settings](const SettingKey& key) {
        const QString value = GetSetting(settings, key);
        // Null stands for a size never stored and takes the default; an empty text that is not
        // null fails the conversion and throws.
        if (value.isNull())
            return key.defaultNumber();
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok)
            throw QuilletError(QStringLiteral("'%1' is not a valid integer value.").arg(value));
        return number;
    };
    size.setWidth(stored(SettingKeys::IniWidth));
    size.setHeight(stored(SettingKeys::IniHeight));
}
