// The answer object of the automatic classification intake: its own small
// JSON shape (no "result" wrapper), for success and for every failure.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace services::abate {

// {"sucessCode": code, "sucessMessage": text} for a code from 200 to 299,
// else {"errorCode": code, "errorMessage": text}. A text that already is such
// an object (it names ERRORCODE or SUCESSMESSAGE, in any case, and parses as
// a JSON object) is the answer as it stands; a text holding the opening of a
// {"message":"..."} object gives the message inside it.
nlohmann::ordered_json classificacao_answer(const std::string& text, int code);

// What an error message gives the operator: the text between its first "<"
// and the first ">" after it (the whole message when it has no "<").
std::string text_between_brackets(const std::string& message);

}  // namespace services::abate
