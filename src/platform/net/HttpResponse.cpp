/*
 * Gives each HttpError a fixed name that matches its enumerator.
 */
#include "platform/net/HttpResponse.h"

namespace engine {

std::string_view HttpErrorName(HttpError error) {
    // Without a default case, compilers that warn about unhandled enumerators can point out a new
    // error that has no name here. The final return covers values outside the enumeration.
    switch (error) {
        case HttpError::None:
            return "None";
        case HttpError::InvalidUrl:
            return "InvalidUrl";
        case HttpError::Offline:
            return "Offline";
        case HttpError::Cancelled:
            return "Cancelled";
        case HttpError::Timeout:
            return "Timeout";
        case HttpError::Connection:
            return "Connection";
        case HttpError::Certificate:
            return "Certificate";
        case HttpError::Redirect:
            return "Redirect";
        case HttpError::TooLarge:
            return "TooLarge";
        case HttpError::HttpStatus:
            return "HttpStatus";
    }
    return "Unknown";
}

}  // namespace engine
