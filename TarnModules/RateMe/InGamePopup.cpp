/*
 * Stores a popup's answer and then completes the task its flow waits on, trims the typed feedback
 * and gives the answers their names as text.
 */
#include "TarnModules/RateMe/InGamePopup.h"

#include <cctype>

namespace TarnModules::RateMe
{

void RequestPopup::Close(EResponse response)
{
    // Keeps a second close from overwriting the first answer.
    if (isClosed())
        return;
    m_response = response;
    // Named in full because the Close declared in this class hides the base's.
    InGamePopup::Close();
}

void FeedbackPopup::Close(EResponse response)
{
    if (isClosed())
        return;
    m_response = response;
    InGamePopup::Close();
}

std::string FeedbackPopup::rant() const
{
    size_t first = 0;
    size_t last = m_text.size();
    // The cast matters: isspace is undefined for negative char values. Text of white space alone
    // ends with first equal to last, giving an empty string.
    while (first < last && std::isspace(static_cast<unsigned char>(m_text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(m_text[last - 1])))
        --last;
    return m_text.substr(first, last - first);
}

std::string_view EnumName(RequestPopup::EResponse response) noexcept
{
    switch (response)
    {
    case RequestPopup::EResponse::POSITIVE:
        return "POSITIVE";
    case RequestPopup::EResponse::NEGATIVE:
        return "NEGATIVE";
    case RequestPopup::EResponse::REMIND_ME_LATER:
        return "REMIND_ME_LATER";
    case RequestPopup::EResponse::DONT_SHOW_AGAIN:
        return "DONT_SHOW_AGAIN";
    }
    // Reached only by a value outside the enumeration.
    return "UNKNOWN";
}

std::string_view EnumName(FeedbackPopup::EResponse response) noexcept
{
    switch (response)
    {
    case FeedbackPopup::EResponse::RATE:
        return "RATE";
    case FeedbackPopup::EResponse::SEND:
        return "SEND";
    case FeedbackPopup::EResponse::REMIND_ME_LATER:
        return "REMIND_ME_LATER";
    }
    return "UNKNOWN";
}

} // namespace TarnModules::RateMe
