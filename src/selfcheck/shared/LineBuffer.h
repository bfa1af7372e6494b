#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// What one output stream of a child has written so far, decoded as UTF-8. Fed from the pipe's
// reader while the run reads it; one lock makes each feed and each read whole. The decoder keeps
// the incomplete tail of a block, so a character split between two reads arrives whole.
class LineBuffer
{
public:
    void feed(const QByteArray& block);
    // The non-empty lines so far, the last one even before its line feed has come.
    QStringList lines() const;
    // The lines a reader may take as answered: the last one only once its line feed has come.
    qsizetype completeLines() const;
    QString text() const;

private:
    mutable QMutex m_lock;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_text;
};
