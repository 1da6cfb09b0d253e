#pragma once
// The module's view of the four vendors, one adapter each: enabled (calls the vendor's
// library) or disabled (only logs). The enabled ones are in their own files.

#include "TarnModules/Analytics/AnalyticsValue.h"

#include <string_view>

namespace TarnModules::Analytics
{

class InstallParameters;

class IAmplitudeAdapter
{
public:
    virtual ~IAmplitudeAdapter() = default;
    virtual void Initialize() = 0;
    // `insertId`, when given, lets the receiver recognise an event sent twice.
    virtual void TrackEvent(std::string_view eventName, const AnalyticsDictionary& eventData,
                            const AnalyticsDictionary& userData, std::string_view insertId = {}) = 0;
    virtual void UploadEvents() = 0;
    virtual void TrackRevenue(std::string_view itemId, int32_t quantity, float priceInUsd) = 0;
    // Moves deliveries on once a frame.
    virtual void Poll() {}
};

class IFirebaseAdapter
{
public:
    virtual ~IFirebaseAdapter() = default;
    virtual void Initialize() = 0;
    virtual void TrackEvent(std::string_view eventName, const AnalyticsDictionary& eventData) = 0;
};

class IFacebookAdapter
{
public:
    virtual ~IFacebookAdapter() = default;
    virtual void Initialize() = 0;
    virtual void SetCollectAdvertiserID(bool collect) = 0;
};

class IAdjustAdapter
{
public:
    virtual ~IAdjustAdapter() = default;
    virtual void Initialize(InstallParameters& installParameters) = 0;
    virtual void TrackEvent(std::string_view eventName, const AnalyticsDictionary& parameters) = 0;
};

class AmplitudeAdapterDisabled final : public IAmplitudeAdapter
{
public:
    void Initialize() override;
    void TrackEvent(std::string_view, const AnalyticsDictionary&, const AnalyticsDictionary&,
                    std::string_view) override
    {
    }
    void UploadEvents() override {}
    void TrackRevenue(std::string_view, int32_t, float) override {}
};

class FirebaseAdapterDisabled final : public IFirebaseAdapter
{
public:
    void Initialize() override;
    void TrackEvent(std::string_view eventName, const AnalyticsDictionary&) override;
};

class FacebookAdapterDisabled final : public IFacebookAdapter
{
public:
    void Initialize() override;
    void SetCollectAdvertiserID(bool) override {}
};

class AdjustAdapterDisabled final : public IAdjustAdapter
{
public:
    // Opens the send gate at once: no attribution will come.
    void Initialize(InstallParameters& installParameters) override;
    void TrackEvent(std::string_view, const AnalyticsDictionary&) override {}
};

} // namespace TarnModules::Analytics
