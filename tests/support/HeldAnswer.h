#pragma once

#include <QCoroSignal>
#include <QObject>

// A question's answer that a test gives when it chooses: questions awaiting it stay open until
// `give`, so a test can do things while they are open, as a user's dialog lets the event loop run.
class HeldAnswer : public QObject
{
    Q_OBJECT

public:
    // Ends once the answer is given.
    QCoro::Task<bool> wait()
    {
        ++m_open;
        const bool answer = co_await qCoro(this, &HeldAnswer::given);
        --m_open;
        co_return answer;
    }
    // Answers every question open now.
    void give(bool answer) { emit given(answer); }
    // How many questions wait for it.
    int open() const { return m_open; }

signals:
    void given(bool answer);

private:
    int m_open = 0;
};
