// Showing a message written in HTML on its content page: a newsletter of tables, pictures left
// out and tracked links, at the size of a usual newsletter and at the largest size shown
// formatted. Each round shows it on the page and draws it once, as opening the message does.
#include "OffscreenMain.h"
#include "incoming/ui/MessageBody.h"
#include "incoming/ui/MessageWidgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// One story of the newsletter: a picture, a headline, a paragraph and two tracked links.
QString story(int i)
{
    return QStringLiteral(
               "<tr><td style=\"padding: 12px; border-bottom: 1px solid #ddd\">"
               "<img src=\"https://cdn.shop.example/img/%1.jpg\" width=\"560\" height=\"200\" alt=\"Story %1\">"
               "<h2 style=\"font-family: Arial; color: #2D69AC\">Story number %1</h2>"
               "<p style=\"font-size: 14px; line-height: 20px\">Tulips, daffodils and hyacinths for the spring "
               "garden, with <b>free delivery</b> on orders over 30 euros this week only. Story %1.</p>"
               "<a href=\"https://track.shop.example/c?u=42&amp;s=%1\">Read more</a> | "
               "<a href=\"https://track.shop.example/c?u=42&amp;s=%1&amp;x=1\">www.shop.example</a>"
               "</td></tr>\r\n")
        .arg(i);
}

QString newsletter(qsizetype size)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><style>body { background: #f4f4f4 }</style></head>"
                                  "<body><table width=\"600\" align=\"center\" bgcolor=\"#ffffff\">\r\n");
    for (int i = 0; html.size() < size - 200; ++i)
        html += story(i);
    html += QStringLiteral("</table><img src=\"https://track.shop.example/open.gif?u=42\" width=\"1\" height=\"1\">"
                           "</body></html>");
    return html;
}

void BM_ShowHtmlMessage(benchmark::State& state)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* from = new QLineEdit(&page);
    from->setObjectName(QStringLiteral("from"));
    auto* subject = new QLineEdit(&page);
    subject->setObjectName(QStringLiteral("subject"));
    auto* body = new MessageBody(&page, QStringLiteral("rtfMsgBench_Text"));
    auto* check = new QCheckBox(&page);
    check->setObjectName(QStringLiteral("check"));
    for (QWidget* w : {static_cast<QWidget*>(from), static_cast<QWidget*>(subject), static_cast<QWidget*>(body),
                       static_cast<QWidget*>(check)})
        layout->addWidget(w);
    page.resize(800, 600);
    page.show();
    WidgetMessagePage view(&page, QStringLiteral("from"), QStringLiteral("subject"), QStringLiteral("rtfMsgBench_Text"),
                           QStringLiteral("check"));
    const QString html = newsletter(state.range(0));
    for (auto _ : state) {
        view.show(QStringLiteral("news@shop.example"), QStringLiteral("Spring"), html);
        page.repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(body->isFormatted());
    }
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_ShowHtmlMessage)
    ->Arg(100 * 1024)
    ->Arg(MessageBody::FormatLimit)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
