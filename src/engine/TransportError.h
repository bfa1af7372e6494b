#pragma once

#include <QNetworkReply>
#include <QString>

#include <exception>
#include <string>

// No answer came: the connection failed, was closed without an answer, or timed out. Callers
// take it for the engine's absence, never for its refusal (that is APIError).
class TransportError : public std::exception
{
public:
    TransportError(QNetworkReply::NetworkError error, QString description);

    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    QString description;

    // The transfer time-out ends a reply as cancelled; the client never cancels on its own.
    bool timedOut() const;

    const char* what() const noexcept override;

private:
    std::string m_what;
};
