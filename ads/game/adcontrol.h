#pragma once

namespace game {

// The game's own advert hook, called when a level completes or fails and when a taxi
// fare completes. This game shows no level-end adverts, so it does nothing. (The advert
// module's controller of the same name, ::adcontrol, is the one scenes hold.)
class adcontrol {
public:
    static void showlevelad() {}
};

} // namespace game
