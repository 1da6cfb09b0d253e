/*
 * Supplies nicknames from a fixed table built into the program, either one at a time or as a
 * group. A single name is an independent draw, so repeated calls can return the same one. A group
 * is taken from the front of a shuffled sequence, so no table entry is used twice within it. Both
 * return owned strings, which callers may keep or change without touching the table.
 */
#include "GameModules/Online/PlayerNames.h"

#include "Engine/Core/Random.h"
#include "GameModules/Frame/EnumerableExtensions.h"

#include <algorithm>

namespace Game
{

// The table holds 60 rows of 7, which makes the 420 that COUNT declares. Change COUNT together
// with the list: an extra name does not compile, while a missing one compiles and leaves an empty
// view at the end, which could then be drawn as an empty name. The views point at string literals,
// which live as long as the program, and the array is constant-initialised, so it can be used even
// while other static objects are being constructed.
const std::array<std::string_view, PlayerNames::COUNT> PlayerNames::s_names{
    "AARON",      "ABBY",      "ADAM",      "ADELE",      "ALAN",        "ALBA",       "ALEX",
    "ALICE",      "AMIR",      "AMY",       "ANNA",       "ANTON",       "ARIA",       "ARLO",
    "ARTHUR",     "AVA",       "BASIL",     "BEA",        "BELLA",       "BEN",        "BERT",
    "BLAKE",      "BORIS",     "BRUNO",     "CARA",       "CARL",        "CASEY",      "CELIA",
    "CHLOE",      "CLARA",     "CLEO",      "COLE",       "DAISY",       "DANA",       "DANTE",
    "DARIA",      "DEAN",      "DELIA",     "DIEGO",      "DORA",        "EDDIE",      "EDGAR",
    "ELENA",      "ELI",       "ELLA",      "EMIL",       "EMMA",        "ENZO",       "ERIC",
    "ESME",       "ETHAN",     "EVA",       "FELIX",      "FINN",        "FIONA",      "FLORA",
    "FRED",       "GABE",      "GAIA",      "GINA",       "GRETA",       "GUS",        "HANNA",
    "HARRY",      "HAZEL",     "HECTOR",    "HUGO",       "IDA",         "IGOR",       "INES",
    "IRIS",       "IVAN",      "IVY",       "JACK",       "JADE",        "JAMES",      "JANA",
    "JASPER",     "JOEL",      "JUNE",      "KAI",        "KARA",        "KATE",       "KEVIN",
    "KIRA",       "LARA",      "LEO",       "LENA",       "LEON",        "LILA",       "LINUS",
    "LOLA",       "LUCA",      "LUCY",      "LUKE",       "MAX",         "MAYA",       "MILA",
    "MILO",       "MINA",      "NADIA",     "NICO",       "NINA",        "NOAH",       "NORA",
    "OLGA",       "OLIVER",    "OMAR",      "OSCAR",      "OTTO",        "PABLO",      "PAULA",
    "PENNY",      "PETRA",     "PIA",       "QUINN",      "RAFA",        "RITA",       "ROSA",
    "RUBY",       "RUFUS",     "SAM",       "SARA",       "SILAS",       "SOFIA",      "STELLA",
    "TARA",       "THEO",      "TINA",      "TOBY",       "UMA",         "VERA",       "VIC",
    "VIOLA",      "WADE",      "WANDA",     "XENA",       "YARA",        "YURI",       "ZANE",
    "ZOE",        "ALBATROSS", "BADGER",    "BARRACUDA",  "BEAVER",      "BISON",      "BOBCAT",
    "BUFFALO",    "BUZZARD",   "CARIBOU",   "CHEETAH",    "COBRA",       "CONDOR",     "CORMORANT",
    "COUGAR",     "COYOTE",    "CRAB",      "CRANE",      "CROW",        "DINGO",      "DOLPHIN",
    "DRAGONFLY",  "EAGLE",     "EEL",       "FALCON",     "FERRET",      "FLAMINGO",   "FOX",
    "GAZELLE",    "GECKO",     "GIBBON",    "GOPHER",     "GORILLA",     "GRIZZLY",    "GULL",
    "HAMSTER",    "HAWK",      "HEDGEHOG",  "HERON",      "HIPPO",       "HORNET",     "HYENA",
    "IBIS",       "IGUANA",    "JACKAL",    "JAGUAR",     "KESTREL",     "KOALA",      "KRAKEN",
    "LEMUR",      "LEOPARD",   "LIONFISH",  "LLAMA",      "LOBSTER",     "LYNX",       "MACAW",
    "MAGPIE",     "MAMBA",     "MANATEE",   "MANTA",      "MARLIN",      "MEERKAT",    "MINK",
    "MOOSE",      "NARWHAL",   "NEWT",      "OCELOT",     "OCTOPUS",     "OPOSSUM",    "ORCA",
    "OSPREY",     "OTTER",     "OWL",       "PANDA",      "PANTHER",     "PARROT",     "PELICAN",
    "PENGUIN",    "PIKE",      "PIRANHA",   "PUFFIN",     "PUMA",        "PYTHON",     "QUAIL",
    "RACCOON",    "RAVEN",     "REINDEER",  "RHINO",      "SALMON",      "SARDINE",    "SEAHORSE",
    "SEAL",       "SHARK",     "SHRIMP",    "SKUNK",      "SLOTH",       "SNAPPER",    "SPARROW",
    "SQUID",      "STINGRAY",  "STORK",     "SWAN",       "SWORDFISH",   "TAPIR",      "TERN",
    "TIGER",      "TORTOISE",  "TOUCAN",    "TROUT",      "TUNA",        "TURTLE",     "VIPER",
    "VULTURE",    "WALRUS",    "WEASEL",    "WHALE",      "WOLF",        "WOMBAT",     "YAK",
    "ZEBRA",      "STARFOX",   "ACE",       "ADMIRAL",    "ANCHOR",      "ARMADA",     "BARNACLE",
    "BEACON",     "BILGE",     "BLIZZARD",  "BOATSWAIN",  "BOOMER",      "BOSUN",      "BREAKER",
    "BRIGADIER",  "BUCCANEER", "CANNON",    "CAPTAIN",    "CAPSIZE",     "CASTAWAY",   "COMET",
    "CORAL",      "CORSAIR",   "CUTLASS",   "CYCLONE",    "DEPTHS",      "DRIFTER",    "DYNAMO",
    "ECHO",       "ELECTRA",   "EMBER",     "FATHOM",     "FIREBALL",    "FLAGSHIP",   "FLOTSAM",
    "FROSTBITE",  "GALE",      "GALLEON",   "GHOST",      "GRAPPLE",     "HARPOON",    "HELMSMAN",
    "HURRICANE",  "ICEBERG",   "JETSAM",    "JOLLY",      "KEEL",        "KRAKEN_9",   "LAGOON",
    "LIGHTNING",  "MAELSTROM", "MARINER",   "MAVERICK",   "METEOR",      "MIDSHIP",    "MONSOON",
    "MOONBEAM",   "NAUTILUS",  "NEPTUNE",   "NOVA",       "ONYX",        "ORBIT",      "PADDLE",
    "PHANTOM",    "PIRATE",    "POSEIDON",  "PROPELLER",  "QUARTERDECK", "RADAR",      "RAPTOR",
    "RIPTIDE",    "ROGUE",     "RUDDER",    "SABER",      "SAILOR",      "SALTY",      "SEAFARER",
    "SEA",        "DOG",       "SHIPWRECK", "SHOCKWAVE",  "SKIPPER",     "SONAR",      "SPARK",
    "SQUALL",     "STARBOARD", "STORM",     "SURGE",      "TEMPEST",     "THUNDER",    "TIDAL",
    "TORPEDO",    "TRIDENT",   "TSUNAMI",   "TWISTER",    "TYPHOON",     "VORTEX",     "WAVERIDER",
    "WHIRLPOOL",  "ZENITH",    "ZEPHYR",    "SEA DOG",    "SEA WOLF",    "DEEP BLUE",  "RED BARON",
    "BLUE WHALE", "IRON HULL", "LOST BUOY", "OLD SALT",   "NIGHT OWL",   "STORM-7",    "WAVE-42",
    "X-RAY",      "ZULU-9",    "CAPTAIN_K", "MR BUBBLES", "DR OCTO",     "SIR SPLASH", "LADY TIDE",
    "BIG FISH",   "TINY TUG",  "REEF_RAT",  "SHARK_BAIT", "GULL-1",      "MAYDAY",     "DECKHAND",
    "STOWAWAY",   "PLANK",     "PORTHOLE",  "LIFEBOAT",   "SUBMARINE",   "FRIGATE",    "DESTROYER",
    "CRUISER",    "TUGBOAT",   "CATAMARAN", "DINGHY",     "KAYAK",       "CANOE",      "SCHOONER",
    "SLOOP",      "KETCH",     "YAWL",      "JUNK",       "GONDOLA",     "FERRY",      "BARGE",
    "DREDGER",    "TRAWLER",   "WHALER",    "CLIPPER",    "ALBATROS_1",  "BADGER_1",   "BARRACUD_1",
    "BEAVER_1",   "BISON_1",   "BOBCAT_1",  "BUFFALO_1",  "BUZZARD_1",   "CARIBOU_1",  "CHEETAH_1",
};

// Earlier results are not remembered. For several opponents at once use GetRandomNames(), because
// two calls here can land on the same entry.
std::string PlayerNames::GetRandomName()
{
    // The index must lie in 0 to 419, as operator[] does not check it: 0 gives "AARON" and 419
    // gives "CHEETAH_1". Drawing with COUNT rather than a literal keeps the range in step with the
    // table.
    return std::string(
        s_names[static_cast<size_t>(Engine::Random::Generator().Index(static_cast<int>(COUNT)))]);
}

// Asking for 3 returns the first three names of the shuffled order; asking for 500 runs through
// the whole table and returns 420. A caller that needs exactly `count` names must therefore check
// the size of the result.
std::vector<std::string> PlayerNames::GetRandomNames(int count)
{
    std::vector<std::string> names;
    // Zero and negative counts have to leave here. The loop below tests the size only after adding
    // a name, so it would never equal such a count, and the whole table would come back.
    if (count <= 0)
        return names;
    // s_names is const and shared, so the shuffled order has to be a separate sequence; the table
    // keeps its own order for Names() and for later draws. Each call shuffles afresh, so names can
    // recur between two groups though not within one.
    for (const std::string_view name : Shuffle(s_names))
    {
        names.emplace_back(name);
        // The size grows by one per pass, so testing for equality is enough to stop at `count`.
        // The cast keeps the comparison between signed values, and the size, at most 420, fits
        // easily.
        if (static_cast<int>(names.size()) == count)
            break;
    }
    return names;
}

} // namespace Game
