// One entry of the store or of the profile's aura list. Entries hold no state: every decision
// reads the current game data at the moment of the call, so a purchase made elsewhere is seen at
// once. A refused purchase plays "Menu/Error.ogg", speaks "StoreBuyError" + its code and changes
// nothing:
//   1 not enough coins          5 nothing to refund
//   2 upgrade at its top level  6 skill at its top level
//   3 feature already bought    7 skill already bought
//   4 not enough achievement points   8 mine already bought
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vantorel {

class StoreItemInfoMenuClass;

class StoreItem {
public:
    virtual ~StoreItem() = default;

    // The entry as the forms' lists speak it.
    virtual std::string ToString() const = 0;
    // The entry's key word, from which its texts are named; empty for the auras.
    virtual std::string Name() const = 0;
    // The buy button's text for the entry's current state.
    virtual std::string BuyButtonText() const = 0;
    // Performs the purchase with its checks, sounds, speech and save; true when it was made (for
    // the refund: when its question is shown). The caller then refreshes its texts.
    virtual bool Buy() = 0;
    // The buy-error code that refuses a purchase now, or 0 when it can go ahead.
    virtual int32_t RefusalCode() const = 0;

    // A menu over the text of "StoreItem" + Name + "Info", not yet pushed. std::logic_error for
    // an entry without a key word.
    std::shared_ptr<StoreItemInfoMenuClass> CreateInfoMenu() const;
    // Plays "Menu/Error.ogg" and speaks the text of "StoreBuyError" + code.
    static void ReportBuyError(int32_t code);

protected:
    // Plays "Menu/StoreBuy.ogg" (or another sound), saves the game data and speaks the new button text.
    void ConfirmPurchase(const std::string& sound) const;
};

}  // namespace vantorel
