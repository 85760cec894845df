// One registry row per server method. The member function's C++ signature
// gives the parameter kinds and the result kind; the wire names are listed
// once, and their count is checked when the row compiles:
//
//   frame::method<&TAbate::GetCracha>("GetCracha", {"EmpresaID", "DataAbate", "CodBar"}),
//   frame::method<&TMarvane::GetDate>("GetDate"),
//
// Parameters: double (Double), std::int64_t (Integer), std::string (String,
// by value or const&), bool (Boolean), const nlohmann::ordered_json&
// (TJSONObject), const frame::DeltaList& (TFDJSONDeltas), and
// frame::CallContext&, the call itself, which takes no wire name. A null
// argument reads as "", 0, false or a JSON null; std::optional<double>,
// std::optional<std::int64_t> and std::optional<bool> keep it null.
// Results: void, std::string, double, bool, nlohmann::ordered_json,
// frame::ResultList.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "frame/error.h"
#include "frame/service.h"

namespace frame {

namespace method_detail {

template <class T>
struct Kind {
  static_assert(sizeof(T) == 0,
                "a server-method parameter is double, std::int64_t, std::string, bool (or "
                "std::optional of the three numbers), const nlohmann::ordered_json&, "
                "const frame::DeltaList& or frame::CallContext&");
};
template <>
struct Kind<double> {
  static constexpr ParamType value = ParamType::Double;
  static double read(const Argument& a) { return a.number(); }
};
template <>
struct Kind<std::int64_t> {
  static constexpr ParamType value = ParamType::Integer;
  static std::int64_t read(const Argument& a) { return a.integer(); }
};
template <>
struct Kind<std::string> {
  static constexpr ParamType value = ParamType::String;
  static std::string read(const Argument& a) { return a.text(); }
};
template <>
struct Kind<bool> {
  static constexpr ParamType value = ParamType::Boolean;
  static bool read(const Argument& a) { return a.boolean(); }
};
// A parameter whose null the method tells from 0 or false ("1 when null").
template <class T>
struct Kind<std::optional<T>> {
  static constexpr ParamType value = Kind<T>::value;
  static_assert(value == ParamType::Double || value == ParamType::Integer ||
                    value == ParamType::Boolean,
                "std::optional is for Double, Integer and Boolean parameters");
  static std::optional<T> read(const Argument& a) {
    if (a.is_null()) return std::nullopt;
    return Kind<T>::read(a);
  }
};
template <>
struct Kind<nlohmann::ordered_json> {
  static constexpr ParamType value = ParamType::JsonObject;
  static const nlohmann::ordered_json& read(const Argument& a) { return a.json_or_null(); }
};
template <>
struct Kind<DeltaList> {
  static constexpr ParamType value = ParamType::DeltaList;
  static DeltaList read(const Argument& a) { return DeltaList{a}; }
};

template <class R>
constexpr ResultType result_kind() {
  if constexpr (std::is_void_v<R>)
    return ResultType::None;
  else if constexpr (std::is_same_v<R, std::string>)
    return ResultType::String;
  else if constexpr (std::is_same_v<R, double>)
    return ResultType::Double;
  else if constexpr (std::is_same_v<R, bool>)
    return ResultType::Boolean;
  else if constexpr (std::is_same_v<R, nlohmann::ordered_json>)
    return ResultType::Json;
  else if constexpr (std::is_same_v<R, ResultList>)
    return ResultType::ResultList;
  else
    static_assert(sizeof(R) == 0,
                  "a server method returns void, std::string, double, bool, "
                  "nlohmann::ordered_json or frame::ResultList");
}

template <class A>
inline constexpr bool kIsContext = std::is_same_v<A, CallContext&>;

template <class A>
constexpr void check_parameter() {
  static_assert(kIsContext<A> || !std::is_same_v<std::remove_cvref_t<A>, CallContext>,
                "the call context is taken as frame::CallContext&");
  static_assert(kIsContext<A> || !std::is_lvalue_reference_v<A> ||
                    std::is_const_v<std::remove_reference_t<A>>,
                "arguments are taken by value or const&");
}

template <class... A>
struct Signature {
  static constexpr std::size_t wire_count = (std::size_t{0} + ... + (kIsContext<A> ? 0 : 1));
  // The wire position of each C++ parameter (the context takes none).
  static constexpr std::array<std::size_t, sizeof...(A)> wire_index() {
    std::array<std::size_t, sizeof...(A)> out{};
    [[maybe_unused]] std::size_t next = 0, i = 0;
    ((out[i++] = kIsContext<A> ? 0 : next++), ...);
    return out;
  }
};

template <class A>
decltype(auto) pass(const Arguments& args, std::size_t wire, CallContext& call) {
  if constexpr (kIsContext<A>)
    return (call);
  else
    return Kind<std::remove_cvref_t<A>>::read(args[wire]);
}

template <auto Member>
struct Traits;
template <class M, class R, class... A, R (M::*F)(A...)>
struct Traits<F> {
  using Module = M;
  using Return = R;
  using Sig = Signature<A...>;

  template <std::size_t... I>
  static Result invoke(ServiceModule& module, const Arguments& args, CallContext& call,
                       std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto wire = Sig::wire_index();
    M& m = static_cast<M&>(module);
    if constexpr (std::is_void_v<R>) {
      (m.*F)(pass<A>(args, wire[I], call)...);
      return Result();
    } else if constexpr (std::is_same_v<R, nlohmann::ordered_json>) {
      return Result::json((m.*F)(pass<A>(args, wire[I], call)...));
    } else {
      return Result((m.*F)(pass<A>(args, wire[I], call)...));
    }
  }
  static Result handle(ServiceModule& module, const Arguments& args, CallContext& call) {
    return invoke(module, args, call, std::index_sequence_for<A...>{});
  }
  static std::vector<Param> params([[maybe_unused]] const char* const* names) {
    (check_parameter<A>(), ...);
    std::vector<Param> out;
    out.reserve(Sig::wire_count);
    [[maybe_unused]] std::size_t i = 0;
    (
        [&] {
          if constexpr (!kIsContext<A>) {
            out.push_back(Param{names[i], Kind<std::remove_cvref_t<A>>::value});
            ++i;
          }
        }(),
        ...);
    return out;
  }
};

template <auto Member>
ServerMethod row(std::string name, const char* const* names) {
  using T = Traits<Member>;
  return ServerMethod{std::move(name), T::params(names), result_kind<typename T::Return>(),
                      &T::handle};
}

}  // namespace method_detail

// A method with parameters: one wire name for each (the context excepted).
template <auto Member, std::size_t N>
ServerMethod method(std::string name, const char* const (&names)[N]) {
  static_assert(N == method_detail::Traits<Member>::Sig::wire_count,
                "list one wire name per parameter of the member function");
  return method_detail::row<Member>(std::move(name), names);
}

// A method without wire parameters.
template <auto Member>
ServerMethod method(std::string name) {
  static_assert(method_detail::Traits<Member>::Sig::wire_count == 0,
                "the member function has parameters: list their wire names");
  return method_detail::row<Member>(std::move(name), nullptr);
}

// A row whose method reports its own failure on the answer before the error
// goes on to the frame's error answer: status 500, the message as reason
// phrase and this content type (the receiving docks read the status line).
inline ServerMethod marking_failure(ServerMethod row,
                                    std::string content_type = "application/json") {
  row.handler = [inner = std::move(row.handler), type = std::move(content_type)](
                    ServiceModule& module, const Arguments& args, CallContext& call) {
    try {
      return inner(module, args, call);
    } catch (const std::exception& e) {
      call.mark_failed(message_of(e), type);
      throw;
    }
  };
  return row;
}

}  // namespace frame
