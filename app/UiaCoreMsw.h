// What a UI Automation provider of ours needs from uiautomationcore.dll, and
// the reference count its COM objects share. Windows only.
#ifndef QUORRIN_APP_UIACOREMSW_H
#define QUORRIN_APP_UIACOREMSW_H

#include <windows.h>

#include "UiaText.h"

#include <ole2.h>
#include <uiautomationclient.h>

#include <atomic>

// uiautomationcore.dll's calls, looked up once: the cross toolchain has no
// import library for it.
struct Uia
{
    LRESULT(WINAPI* returnRawElementProvider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
    HRESULT(WINAPI* hostProviderFromHwnd)(HWND, IRawElementProviderSimple**);
    HRESULT(WINAPI* raiseAutomationEvent)(IRawElementProviderSimple*, EVENTID);
    BOOL(WINAPI* clientsAreListening)();
    HRESULT(WINAPI* getReservedNotSupportedValue)(IUnknown**);
    HRESULT(WINAPI* disconnectProvider)(IRawElementProviderSimple*); // Windows 8 on

    static const Uia* Get()
    {
        static const Uia* const uia = Load();
        return uia;
    }

private:
    template <typename Call>
    static bool Find(HMODULE module, const char* name, Call& call)
    {
        call = reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
        return call != nullptr;
    }
    static const Uia* Load()
    {
        const HMODULE module = ::LoadLibraryW(L"uiautomationcore.dll");
        if (!module)
            return nullptr;
        static Uia uia{};
        if (!Find(module, "UiaReturnRawElementProvider", uia.returnRawElementProvider) ||
            !Find(module, "UiaHostProviderFromHwnd", uia.hostProviderFromHwnd) ||
            !Find(module, "UiaRaiseAutomationEvent", uia.raiseAutomationEvent) ||
            !Find(module, "UiaClientsAreListening", uia.clientsAreListening) ||
            !Find(module, "UiaGetReservedNotSupportedValue", uia.getReservedNotSupportedValue))
            return nullptr;
        Find(module, "UiaDisconnectProvider", uia.disconnectProvider);
        return &uia;
    }
};

// A COM object's count of references, for the interfaces it derives from;
// the last release deletes it.
template <typename... Interfaces>
class Counted : public Interfaces...
{
public:
    virtual ~Counted() = default;
    ULONG STDMETHODCALLTYPE AddRef() final { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() final
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_references{1};
};

#endif
