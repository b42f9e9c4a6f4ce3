/*
 * Passes share requests on to callbacks kept in one function-local static struct; each wrapper
 * tests its callback first, because an empty std::function throws when called, and so the request
 * is dropped.
 */
#include "world/OnlineShareHook.h"

OnlineShareHooks& onlineShareHooks()
{
    static OnlineShareHooks hooks;
    return hooks;
}

void sendLevelShareEmail(GameData& g, const std::string& code, bool someoneElses)
{
    if (const auto& send = onlineShareHooks().sendShareEmail)
        send(g, code, someoneElses);
}

void sendLevelShareTweet(GameData& g, const std::string& code, bool someoneElses)
{
    if (const auto& send = onlineShareHooks().sendShareTweet)
        send(g, code, someoneElses);
}

void canTweetStatus(GameData& g)
{
    if (const auto& check = onlineShareHooks().canTweetStatus)
        check(g);
}
