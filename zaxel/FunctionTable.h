#pragma once
// Named functions: every cog class keeps a table from function names to
// binders, each bound to one member function; a call by name unpacks the
// parameter block into the member function's arguments.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include "zaxel/Param.h"

class Cog;

// The second interface of every cog: it receives named functions.
class FunctionReceiver {
 public:
  virtual ~FunctionReceiver() = default;
  virtual void CallFunction(std::string name, Param& block) = 0;
  // The same with an empty block.
  void CallFunction(const std::string& name) {
    Param empty;
    CallFunction(name, empty);
  }
};

class FunctionBinder {
 public:
  virtual ~FunctionBinder() = default;
  virtual void Call(Cog* cog, Param& block) = 0;
};

// Binds one member function of class C; the block is checked against the
// parameter list before the call (a function without parameters ignores it).
template <class C, class... Args>
class MemberBinder final : public FunctionBinder {
 public:
  using Method = void (C::*)(Args...);
  explicit MemberBinder(Method method) : mMethod(method) {}

  void Call(Cog* cog, Param& block) override {
    C* object = static_cast<C*>(cog);
    if constexpr (sizeof...(Args) == 0) {
      (object->*mMethod)();
    } else {
      std::tuple<std::remove_cvref_t<Args>...> values;
      bool ok = std::apply([&](auto&... out) { return block.Unpack(out...); }, values);
      if (!ok) return;
      std::apply([&](auto&... in) { (object->*mMethod)(in...); }, values);
    }
  }

 private:
  Method mMethod;
};

class FunctionTable {
 public:
  // A second registration under the same name replaces the first.
  void Add(const std::string& name, std::unique_ptr<FunctionBinder> binder) {
    mBinders[name] = std::move(binder);
  }
  // Unknown names do nothing (reported only while the console's switch is on).
  void Call(Cog* cog, const std::string& name, Param& block) const;
  bool Has(const std::string& name) const { return mBinders.count(name) != 0; }

 private:
  std::map<std::string, std::unique_ptr<FunctionBinder>> mBinders;
};

template <class C, class... Args>
void AddFunction(FunctionTable& table, const std::string& name, void (C::*method)(Args...)) {
  table.Add(name, std::make_unique<MemberBinder<C, Args...>>(method));
}
