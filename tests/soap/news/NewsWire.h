#pragma once
// Wire texts shared by the news service's tests.
#include <string>

namespace newswire {

inline const std::string kNs = "http://www.pelx.example/pelxwebservice/";

// A request envelope whose Body holds operationElement (the lines of the operation's
// element as the writer indents them).
inline std::string requestEnvelope(const std::string& operationElement) {
    return "<?xml version=\"1.0\"?>\n<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:PELXNewsService=\"" +
           kNs + "\" xsl:version=\"1.0\">\n  <soap:Body>\n" + operationElement + "  </soap:Body>\n</soap:Envelope>\n";
}

}  // namespace newswire
