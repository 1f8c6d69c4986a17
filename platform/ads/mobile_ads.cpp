/*
 * Builds an ad request through chained calls that edit one request in place, and reads its extras
 * back.
 */
#include "platform/ads/mobile_ads.hpp"

namespace MobileAds {

// An absent key and one stored with an empty value give the same result.
std::string AdRequest::Extra(const std::string& key) const {
    auto it = extras_.find(key);
    return it == extras_.end() ? std::string() : it->second;
}

AdRequestBuilder& AdRequestBuilder::TagForChildDirectedTreatment(bool childDirected) {
    request_.childDirected_ = childDirected;
    return *this;
}

AdRequestBuilder& AdRequestBuilder::AddExtra(const std::string& key, const std::string& value) {
    request_.extras_[key] = value;
    return *this;
}

}  // namespace MobileAds
