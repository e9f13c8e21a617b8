#pragma once
// A TCP proxy on loopback that holds every byte a fixed time in each direction, as a distant
// server would: the round trip grows by twice the delay while the bandwidth stays loopback's.
// It runs on a thread of its own, so clients that block in waitFor... calls are delayed too.
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <deque>
#include <memory>

class DelayProxy
{
public:
    DelayProxy(quint16 targetPort, int delayMs) : m_targetPort(targetPort), m_delayMs(delayMs)
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    ~DelayProxy()
    {
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                delete m_server;
                m_context->deleteLater();
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }

private:
    // One direction of one connection: what came, and when it may leave.
    struct Pipe
    {
        QPointer<QTcpSocket> to;
        std::deque<std::pair<qint64, QByteArray>> queue;
        QTimer* timer = nullptr;
    };

    void listen()
    {
        m_server = new QTcpServer;
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            while (QTcpSocket* client = m_server->nextPendingConnection())
                join(client);
        });
    }

    void join(QTcpSocket* client)
    {
        auto* upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
        auto up = std::make_shared<Pipe>();
        auto down = std::make_shared<Pipe>();
        up->to = upstream;
        down->to = client;
        relay(client, up);
        relay(upstream, down);
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [client, down] {
            // Closes once what the server sent has been delivered.
            QTimer::singleShot(0, client, [client, down] { closeWhenDrained(client, down); });
        });
    }

    static void closeWhenDrained(QTcpSocket* client, const std::shared_ptr<Pipe>& down)
    {
        if (!down->queue.empty()) {
            QTimer::singleShot(5, client, [client, down] { closeWhenDrained(client, down); });
            return;
        }
        client->disconnectFromHost();
    }

    void relay(QTcpSocket* from, const std::shared_ptr<Pipe>& pipe)
    {
        pipe->timer = new QTimer(from);
        pipe->timer->setSingleShot(true);
        pipe->timer->setTimerType(Qt::PreciseTimer);
        auto drain = [pipe] {
            const qint64 now = QDeadlineTimer::current().deadline();
            while (!pipe->queue.empty() && pipe->queue.front().first <= now) {
                if (pipe->to)
                    pipe->to->write(pipe->queue.front().second);
                pipe->queue.pop_front();
            }
            if (!pipe->queue.empty())
                pipe->timer->start(int(pipe->queue.front().first - now));
        };
        QObject::connect(pipe->timer, &QTimer::timeout, from, drain);
        QObject::connect(from, &QTcpSocket::readyRead, from, [this, from, pipe, drain] {
            pipe->queue.emplace_back(QDeadlineTimer::current().deadline() + m_delayMs, from->readAll());
            if (!pipe->timer->isActive())
                m_delayMs == 0 ? drain() : pipe->timer->start(m_delayMs);
        });
    }

    QThread m_thread;
    QObject* m_context = nullptr;
    QTcpServer* m_server = nullptr;
    quint16 m_targetPort;
    int m_delayMs;
    quint16 m_port = 0;
};

// The port a client connects to: the server's own, or a proxy in front of it that holds every
// byte delayMs each way (none for 0, loopback itself).
class DelayedRoute
{
public:
    DelayedRoute(quint16 serverPort, int delayMs) : m_serverPort(serverPort)
    {
        if (delayMs > 0)
            m_proxy = std::make_unique<DelayProxy>(serverPort, delayMs);
    }
    int port() const { return m_proxy ? m_proxy->port() : m_serverPort; }

private:
    quint16 m_serverPort;
    std::unique_ptr<DelayProxy> m_proxy;
};
