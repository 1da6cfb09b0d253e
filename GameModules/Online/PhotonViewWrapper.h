#pragma once
// One per networked object: sends remote calls and answers ownership questions. With no
// match wrapper, or an online one, it forwards to the object's network view; with an
// offline one it behaves as the only player in the room would see it.

#include "Engine/Core/Component.h"
#include "External/Realtime/Network/NetworkView.h"
#include "External/Realtime/Protocol.h"
#include "External/Realtime/Value.h"
#include "GameModules/Online/PhotonWrapper.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace Game
{

// Remote-call arguments to and from the service's values.
template <class T> [[nodiscard]] Realtime::Value ToNetworkValue(const T& value)
{
    if constexpr (std::is_same_v<T, Realtime::Value>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return Realtime::Value(value);
    else if constexpr (std::is_integral_v<T>)
        return Realtime::Value(static_cast<int64_t>(value));
    else if constexpr (std::is_floating_point_v<T>)
        return Realtime::Value(static_cast<double>(value));
    else
        return Realtime::Value(value);
}
template <class T> [[nodiscard]] T FromNetworkValue(const Realtime::Value& value)
{
    if constexpr (std::is_same_v<T, Realtime::Value>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value.AsBool();
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(value.AsInt());
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(value.AsDouble());
    else if constexpr (std::is_same_v<T, std::string>)
        return value.AsString();
    else if constexpr (std::is_same_v<T, Realtime::Array>)
        return value.AsArray();
    else
        static_assert(sizeof(T) == 0, "no conversion from a network value");
}

class PhotonViewWrapper final : public Engine::Component
{
public:
    static constexpr size_t MAX_CALL_ARGUMENTS = 7;

    // The match wrapper; null (or a gone one) means online behaviour.
    [[nodiscard]] PhotonWrapper* photonWrapper() const noexcept;
    void SetPhotonWrapper(PhotonWrapper* wrapper);

    [[nodiscard]] bool isOnline() const noexcept;
    [[nodiscard]] bool IsMine() const;
    [[nodiscard]] const Realtime::Value& InstantiationData() const;
    void SetInstantiationData(Realtime::Value data) { m_instantiationData = std::move(data); }
    // The object's network view, looked up once; null (logged) when it has none.
    [[nodiscard]] Realtime::NetworkView* photonView() const;
    void TransferOwnership(int32_t newOwnerActor);
    void TransferOwnership(const Realtime::Player& newOwner) { TransferOwnership(newOwner.actor); }

    // Calls `methodName` of this object on the devices `target` names. Online the call goes
    // to the service (the local copy runs when the target includes this device); offline
    // `method` runs at once unless the target is only the others.
    template <class... Args>
    void RPC(const std::function<void(Args...)>& method, const std::string& methodName,
             Realtime::Target target, const std::type_identity_t<Args>&... arguments)
    {
        static_assert(sizeof...(Args) <= MAX_CALL_ARGUMENTS, "a remote call takes at most 7 arguments");
        if (!isOnline())
        {
            if (target != Realtime::Target::Others && target != Realtime::Target::OthersBuffered && method)
                method(arguments...);
            return;
        }
        SendOnline(methodName, target, Realtime::Array{ToNetworkValue(arguments)...});
    }

    // Lets other devices call `methodName` on this object: the arguments come back as Args.
    template <class... Args>
    void RegisterRPC(const std::string& methodName, std::type_identity_t<std::function<void(Args...)>> method)
    {
        static_assert(sizeof...(Args) <= MAX_CALL_ARGUMENTS, "a remote call takes at most 7 arguments");
        Realtime::NetworkView* view = photonView();
        if (!view)
            return;
        view->RegisterRemoteMethod(
            methodName,
            [method = std::move(method)](const Realtime::Array& arguments, const Realtime::MessageInfo&)
            {
                if (arguments.size() != sizeof...(Args))
                    return;
                CallWith(method, arguments, std::index_sequence_for<Args...>());
            });
    }

private:
    template <class... Args, size_t... I>
    static void CallWith(const std::function<void(Args...)>& method, const Realtime::Array& arguments,
                         std::index_sequence<I...>)
    {
        method(FromNetworkValue<std::decay_t<Args>>(arguments[I])...);
    }

    void SendOnline(const std::string& methodName, Realtime::Target target, const Realtime::Array& arguments);

    PhotonWrapper* m_photonWrapper = nullptr;
    std::weak_ptr<const int> m_photonWrapperAlive;
    mutable Engine::Ref<Realtime::NetworkView> m_cachedPhotonView;
    mutable bool m_lookedUp = false;
    Realtime::Value m_instantiationData;
};

} // namespace Game
