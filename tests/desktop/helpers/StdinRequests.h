#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>

#include <functional>
#include <unistd.h>

// Answers each request line a test writes to a helper's standard input ("text\n"), and ends the
// helper when standard input closes.
class StdinRequests
{
public:
    StdinRequests(QByteArray request, std::function<void()> answer)
        : m_request(std::move(request) + '\n')
        , m_answer(std::move(answer))
    {
        QObject::connect(&m_input, &QSocketNotifier::activated, qApp, [this] { readSome(); });
    }

private:
    void readSome()
    {
        char buffer[64];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        m_pending.append(buffer, got);
        while (m_pending.contains(m_request)) {
            m_pending.remove(0, m_pending.indexOf(m_request) + m_request.size());
            m_answer();
        }
    }

    QByteArray m_request;
    std::function<void()> m_answer;
    QByteArray m_pending;
    QSocketNotifier m_input{STDIN_FILENO, QSocketNotifier::Read};
};
