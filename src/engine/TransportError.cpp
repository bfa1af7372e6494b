/*
 * Holds a network failure as an exception, with a UTF-8 copy of its text for what() to point into.
 */
#include "engine/TransportError.h"

// m_what reads the member, as the parameter has been moved from; description must stay declared
// before it.
TransportError::TransportError(QNetworkReply::NetworkError error_, QString description_)
    : error(error_)
    , description(std::move(description_))
    , m_what(description.toStdString())
{
}

bool TransportError::timedOut() const
{
    return error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError;
}

const char* TransportError::what() const noexcept
{
    return m_what.c_str();
}
