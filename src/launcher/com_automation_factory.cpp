/*
 * Implements the automation factory over COM dispatch on Windows. ComAutomationFactory joins the
 * thread to an apartment for its own lifetime, resolves a class name to a CLSID, creates the
 * server object and wraps its IDispatch in a ComAutomationObject. Each CallMethod looks the
 * method's DISPID up by name and invokes it with one BSTR argument. Small holders release
 * interfaces, BSTRs, VARIANTs and exception strings on every exit path. Every failure surfaces as
 * AutomationError naming the step and its HRESULT or the server's own message.
 */
#ifdef _WIN32

#include "automation_error.h"
#include "automation_factory.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace pfg::scriptdeck {
namespace {

// Gives back the one reference the pointer held; unique_ptr never calls it for a null pointer.
struct ReleaseInterface {
    void operator()(IUnknown* unknown) const noexcept { unknown->Release(); }
};
using UnknownPtr = std::unique_ptr<IUnknown, ReleaseInterface>;
using DispatchPtr = std::unique_ptr<IDispatch, ReleaseInterface>;

struct FreeBstr {
    void operator()(OLECHAR* text) const noexcept { SysFreeString(text); }
};
using BstrPtr = std::unique_ptr<OLECHAR, FreeBstr>;

// A VARIANT that frees what it holds (a BSTR argument, a returned object or
// string) however the call ends.
struct OwnedVariant {
    // VariantInit leaves it VT_EMPTY, so clearing a variant that was never filled does nothing.
    VARIANT value;
    OwnedVariant() { VariantInit(&value); }
    ~OwnedVariant() { VariantClear(&value); }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;
};

// The three strings an automation exception carries belong to the caller.
struct OwnedExcepInfo {
    EXCEPINFO info{};
    ~OwnedExcepInfo() {
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
};

// Converts in two passes: the first call, with no buffer, returns the byte count needed, and the
// second fills a string of exactly that size. Failures give an empty string rather than throwing,
// because this text only goes into error messages.
std::string Utf8(const wchar_t* text, int length) {
    if (text == nullptr || length <= 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::string Utf8(const std::wstring& text) {
    // Lengths beyond INT_MAX cannot be passed to the API, so they give an empty string.
    return text.size() > INT_MAX ? std::string() : Utf8(text.c_str(), static_cast<int>(text.size()));
}

std::string Utf8(BSTR text) {
    // SysStringLen supplies the length without relying on a terminator; a null BSTR counts as
    // empty text.
    return text == nullptr ? std::string() : Utf8(text, static_cast<int>(SysStringLen(text)));
}

std::string HexResult(HRESULT hr) {
    char text[16];
    // The unsigned cast prints every HRESULT as eight hex digits with no sign; E_FAIL, for
    // instance, gives 0x80004005.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

[[noreturn]] void ThrowFailed(const std::string& what, HRESULT hr) {
    throw AutomationError(what + " failed with HRESULT " + HexResult(hr));
}

BstrPtr MakeBstr(const std::wstring& text) {
    // SysAllocStringLen takes a UINT length, so longer strings are refused before the narrowing
    // cast.
    if (text.size() > UINT_MAX) throw AutomationError("string argument of " + std::to_string(text.size()) + " characters is too long for a BSTR");
    BstrPtr bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    if (!bstr) throw AutomationError("out of memory for a BSTR of " + std::to_string(text.size()) + " characters");
    return bstr;
}

std::string ExceptionText(EXCEPINFO& info) {
    // Servers may postpone filling the strings until the caller asks for them.
    if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
    std::string text = Utf8(info.bstrSource);
    const std::string description = Utf8(info.bstrDescription);
    if (!description.empty()) text += (text.empty() ? "" : ": ") + description;
    // scode is preferred; the 16-bit wCode is used only when scode is zero.
    const HRESULT code = info.scode != 0 ? info.scode : static_cast<HRESULT>(info.wCode);
    return text + " (code " + HexResult(code) + ")";
}

class ComAutomationObject final : public AutomationObject {
public:
    explicit ComAutomationObject(DispatchPtr dispatch) : dispatch_(std::move(dispatch)) {}

    void CallMethod(const std::wstring& name, const std::wstring& argument) override {
        const std::string where = "method " + Utf8(name);
        LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
        DISPID dispid = DISPID_UNKNOWN;
        HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
        if (FAILED(hr)) ThrowFailed(where + ": name look-up", hr);

        OwnedVariant arg;
        arg.value.vt = VT_BSTR;
        // Ownership of the BSTR moves into the variant, whose destructor frees it once Invoke has
        // returned, whatever the outcome.
        arg.value.bstrVal = MakeBstr(argument).release();
        DISPPARAMS params{};
        params.rgvarg = &arg.value;
        params.cArgs = 1;
        // The result is requested and then dropped; OwnedVariant frees any string or object the
        // server returns.
        OwnedVariant result;
        OwnedExcepInfo exception;
        UINT badArgument = 0;
        hr = dispatch_->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                               &result.value, &exception.info, &badArgument);
        // DISP_E_EXCEPTION means the server filled exception.info, so its source and description
        // make the message instead of the bare HRESULT.
        if (hr == DISP_E_EXCEPTION) throw AutomationError(where + ": " + ExceptionText(exception.info));
        if (FAILED(hr)) ThrowFailed(where + ": call", hr);
    }

private:
    DispatchPtr dispatch_;
};

class ComAutomationFactory final : public AutomationFactory {
public:
    // Qt has normally initialised the GUI thread's apartment already (S_FALSE);
    // every successful initialisation, S_FALSE included, needs its own
    // CoUninitialize. A thread already in the multithreaded apartment
    // (RPC_E_CHANGED_MODE) can still create objects and must not be
    // uninitialised by us.
    ComAutomationFactory() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComAutomationFactory() override {
        if (initialized_) CoUninitialize();
    }
    ComAutomationFactory(const ComAutomationFactory&) = delete;
    ComAutomationFactory& operator=(const ComAutomationFactory&) = delete;

    std::unique_ptr<AutomationObject> CreateObject(const std::wstring& className) override {
        const std::string where = "class " + Utf8(className);
        CLSID clsid{};
        // The ProgID is resolved through the registry, so an unregistered name fails here before
        // any server is started.
        HRESULT hr = CLSIDFromProgID(className.c_str(), &clsid);
        if (FAILED(hr)) ThrowFailed(where + ": class look-up", hr);

        // Asking for IUnknown first and IDispatch afterwards is what late-bound
        // clients have always done; some local servers refuse IDispatch while
        // they are still starting up.
        IUnknown* rawUnknown = nullptr;
        // CLSCTX_SERVER accepts in-process, local and remote servers alike.
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(&rawUnknown));
        // A success code that comes with no pointer is refused as well.
        if (FAILED(hr) || rawUnknown == nullptr) ThrowFailed(where + ": creation", hr);
        // From here the IUnknown reference is released when the function returns, after
        // QueryInterface has taken its own reference for IDispatch.
        const UnknownPtr unknown(rawUnknown);

        IDispatch* rawDispatch = nullptr;
        hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&rawDispatch));
        if (FAILED(hr) || rawDispatch == nullptr) ThrowFailed(where + ": IDispatch query", hr);
        // The object keeps only the IDispatch reference.
        return std::make_unique<ComAutomationObject>(DispatchPtr(rawDispatch));
    }

private:
    // True when this factory's CoInitializeEx succeeded, S_FALSE included; it decides whether the
    // destructor uninitialises.
    bool initialized_;
};

}  // namespace

std::unique_ptr<AutomationFactory> MakeSystemAutomationFactory() {
    return std::make_unique<ComAutomationFactory>();
}

}  // namespace pfg::scriptdeck

#endif
