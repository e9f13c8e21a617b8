#pragma once
#include "shell/MenuTables.h"
#include "widgetkit/Palette.h"
#include <QColor>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QAction;
class PictureList;

// The picture of one command. Clickable pictures run the command and grey out with it.
class TLinkImage : public QWidget
{
    Q_OBJECT
public:
    TLinkImage(QAction* command, const PictureList* pictures, bool clickable, QWidget* parent);
    QAction* command() const { return m_command; }
    bool clickable() const { return m_clickable; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void sync();
    QAction* m_command;
    const PictureList* m_pictures;
    bool m_clickable;
};

// The caption of one command as a link: hot colour and underline under the mouse, focus
// colour while focused, Enter and Space click it.
class TLink : public QLabel
{
    Q_OBJECT
public:
    TLink(QAction* command, QWidget* parent);
    QAction* command() const { return m_command; }

    bool hovered = false;
    QColor normalColor, hotColor, focusColor;
    bool underlineOnHover = false;
    bool focusOnClick = false;
    bool readOnly = false;

    // The current text colour (what the link paints with).
    QColor textColor() const;
    void setTextColor(const QColor& color);
    void click();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void sync();
    void setUnderline(bool on);
    QAction* m_command;
};

// One rounded box of links: a header (the first command) over rows of links.
class TLinkPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TLinkPanel(QWidget* sideBar);

    const PictureList* Images = nullptr;
    bool ShowHeader = true;
    int HeaderHeight = 22;
    int RowHeight = 20;
    int HeaderTextLeft = 12;
    int ImageLeft = 4;
    QColor HeaderColor{Palette::PanelHeader};
    QColor LinkAreaColor{Palette::LinkArea};
    QColor FrameColor{Qt::white};
    // A shade darker than the first design's blue and red, for 4.5:1 on every link area.
    QColor LinkColor{Palette::Link};
    QColor HotColor{Palette::LinkHot};
    QColor FocusColor{Palette::Link};
    bool UnderlineOnHover = true;
    bool FocusOnClick = true;
    bool FirstLinkTabStop = true;
    bool ReadOnly = false;

    // The colours, measures and name of a panel of that look.
    void setLook(PanelLook look);
    void AddLinks(const QList<QAction*>& commands);
    const QList<QAction*>& commands() const { return m_commands; }
    // HeaderHeight + n x RowHeight - 2, n counting the first command even when it is not shown.
    int panelHeight() const;
    // Makes the header, pictures and links; done once, when the panel is first shown.
    void layoutLinks();
    bool laidOut() const { return m_laidOut; }
    int layoutCount() const { return m_layoutCount; }

    // The header and the links that the keyboard reaches, top to bottom.
    QList<TLink*> keyboardLinks() const;
    // Gives the focus to the link step rows above (negative) or below `from`, wrapping around.
    void moveFocus(TLink* from, int step);

    TLink* headerText() const { return m_headerText; }
    TLinkImage* headerImage() const { return m_headerImage; }
    const QList<TLink*>& links() const { return m_links; }
    const QList<TLinkImage*>& images() const { return m_images; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<QAction*> m_commands;
    TLink* m_headerText = nullptr;
    TLinkImage* m_headerImage = nullptr;
    QList<TLink*> m_links;
    QList<TLinkImage*> m_images;
    bool m_laidOut = false;
    int m_layoutCount = 0;
};

// The panels of one screen name, stacked from the top of the side bar.
class TLinkBand
{
public:
    explicit TLinkBand(QWidget* sideBar) : m_sideBar(sideBar) {}
    int Gap = 6;
    int Margin = 6;
    void Add(TLinkPanel* panel);
    void setShown(bool shown);
    bool shown() const { return m_shown; }
    const QList<QPointer<TLinkPanel>>& panels() const { return m_panels; }

private:
    QWidget* m_sideBar;
    QList<QPointer<TLinkPanel>> m_panels;
    bool m_shown = false;
};

// The bands by screen name (compared without regard to case); shows one screen at a time.
class TLinkPanelManager : public QObject
{
    Q_OBJECT
public:
    explicit TLinkPanelManager(QWidget* sideBar, QObject* parent = nullptr);
    ~TLinkPanelManager() override;
    int Gap = 6;
    int Margin = 6;
    void AddPanel(const QString& screenName, TLinkPanel* panel);
    void ShowPanels(const QString& screenName);
    QString currentScreen() const { return m_currentName; }
    TLinkBand* band(const QString& screenName) const;

private:
    QWidget* m_sideBar;
    QList<QPair<QString, TLinkBand*>> m_bands;
    QString m_currentName;
    TLinkBand* m_current = nullptr;
};
