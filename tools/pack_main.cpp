// diascope-pack: the author's tool. Writes a self-installing screen saver from the
// player, the author's defaults, a name, a title picture, slides and a web
// address; `inspect` lists what a packed file holds.
#include <getopt.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "payload/blob_res.h"
#include "platform/module_path.h"
#include "settings/effect_choices.h"
#include "setup/saver_name.h"
#include "tools/lib/code_page.h"
#include "tools/lib/code_signing.h"
#include "tools/lib/console.h"
#include "tools/lib/exif_date.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/file_system.h"
#include "tools/lib/host_stamp.h"
#include "tools/lib/msi_command.h"
#include "tools/lib/pack_options.h"
#include "tools/lib/pack_paths.h"
#include "tools/lib/payload_inspect.h"
#include "tools/lib/payload_writer.h"
#include "tools/lib/saver_build.h"
#include "tools/lib/picture_convert.h"
#include "tools/lib/picture_file.h"
#include "tools/lib/show_file.h"
#include "tools/lib/show_preview.h"
#include "tools/lib/slide_preparation.h"
#include "tools/lib/usage_error.h"

namespace diascope {
namespace {

// A printf format with four %s, filled by PrintUsage in this order: the conversion rules, the
// place of the player, what happens to a large title, and how TEXT is read. A new placeholder
// needs its argument at the same position there, and a literal percent sign has to be doubled.
const char kUsage[] =
    "usage: diascope-pack [OPTIONS] -o OUTPUT.exe SLIDE...\n"
    "       diascope-pack [OPTIONS] SHOW.toml\n"
    "       diascope-pack inspect FILE [--codepage N]\n"
    "       diascope-pack preview FILE [-o DIR] [--screen WxH] [--effect EFFECT|all]\n"
    "                                  [--width PIXELS] [--jobs N] [--codepage N]\n"
    "       diascope-pack msi SAVER.exe [-o PACKAGE.msi] [--msi-version X.Y.Z]\n"
    "                                   [--codepage N] [--force]\n"
    "\n"
    "Packs pictures into a self-installing screen saver. Run OUTPUT.exe on Windows\n"
    "to install it; the player shows at most 100 slides. Every input is checked\n"
    "before any picture is converted.\n"
    "\n"
    "%s"
    "\n"
    "A show file (SHOW.toml) lists the name, title, web address, web-jump key,\n"
    "defaults, fit, format and quality, the output, and the slides (paths relative\n"
    "to it, each with its own fit, format and quality if need be); options given\n"
    "on the command line win over it. See the README for its keys.\n"
    "\n"
    "  -o, --output FILE         the file to write (name it *.exe); its folder is\n"
    "                            made when missing. It may not be one of the\n"
    "                            inputs or have a picture's extension, and an\n"
    "                            existing file is replaced only when it is a saver\n"
    "                            made by diascope-pack\n"
    "      --force               replace an existing output of any kind\n"
    "  -p, --player FILE         the player to build on (default: diascope.exe\n"
    "                            %s)\n"
    "  -n, --name TEXT           default screen saver name offered by the installer\n"
    "                            (it takes at most 25 characters: letters, digits,\n"
    "                            blanks, - and _, not starting with SS)\n"
    "  -t, --title FILE          title picture shown by the installer, at most\n"
    "                            600 x 300 pixels; %s\n"
    "  -u, --url ADDRESS         web address opened by the web-jump key\n"
    "      --codepage N          the Windows code page of the name and address\n"
    "                            (the player shows them in its system's): 874,\n"
    "                            932, 936, 949, 950, 1250..1258 (default 1252,\n"
    "                            Western European); TEXT is read %s\n"
    "  -k, --web-jump-key KEY    a letter or digit, F1..F24, SPACE, ENTER, TAB, HOME,\n"
    "                            END, INSERT, DELETE, PAUSE, NONE, or a key code of\n"
    "                            two or more digits (default NONE)\n"
    "  -e, --effect EFFECT       random, cut, wipe-left-right, wipe-top-bottom,\n"
    "                            zigzag-tiles, random-tiles, slide-left-right,\n"
    "                            slide-top-bottom, zoom, cross-fade, pan-and-zoom,\n"
    "                            or 0..10 (default random); cross-fade and\n"
    "                            pan-and-zoom need smooth motion\n"
    "  -s, --scaling MODE        centered, random-position, scale-to-fit,\n"
    "                            stretch-to-fit, or 0..3 (default scale-to-fit)\n"
    "      --order ORDER         sequential or random (default sequential)\n"
    "      --random-order HOW    how random order (this or the viewer's choice)\n"
    "                            goes: shuffle (default; every slide once before\n"
    "                            any comes again) or classic (any slide but the\n"
    "                            one on show)\n"
    "      --pairs               on a landscape monitor, show two portrait slides\n"
    "                            in a row side by side, each placed in its half\n"
    "                            (default: every slide alone)\n"
    "      --placement RULE      whole: every slide is seen whole, a larger one\n"
    "                            shrunk to the screen and centred (default);\n"
    "                            classic (or as-specified): a slide as large as\n"
    "                            the screen is drawn at its own size from the\n"
    "                            top-left corner, as players of the bare format do\n"
    "      --monitors MODE       what a PC with several monitors shows: each (every\n"
    "                            monitor a show of its own; default), same (every\n"
    "                            monitor the same slide at once) or primary (the\n"
    "                            others stay black)\n"
    "      --motion MOTION       how transitions move: smooth (default; every\n"
    "                            effect drawn at the display's pace) or classic\n"
    "                            (the effects' timed steps)\n"
    "      --caption SOURCE      a caption on each slide: none (default), text\n"
    "                            (each slide's caption in the show file), date\n"
    "                            (the day the photo was taken, from its EXIF\n"
    "                            data, shown in the viewer's own date format) or\n"
    "                            name (the picture's file name without extension)\n"
    "      --caption-corner CORNER  where captions stand: bottom-right (default),\n"
    "                            bottom-left, top-left or top-right\n"
    "      --clock FACE          a small clock in a corner, in the viewer's own\n"
    "                            format: none (default), time or date-time; it\n"
    "                            moves a little every minute (smooth motion only)\n"
    "      --clock-monitors WHERE  every monitor (default) or the primary only\n"
    "      --transition TENTHS   transition time in tenths of a second, 0..50\n"
    "                            (default 20)\n"
    "      --sustain SECONDS     time each slide stays, 1..60 (default 10)\n"
    "      --strict              refuse a JPEG whose data is cut short or damaged\n"
    "                            (by default it is packed with a warning and the\n"
    "                            player shows what decodes)\n"
    "      --sign CERT.pfx       sign the finished file with Authenticode through\n"
    "                            osslsigncode; the signature covers the pictures\n"
    "                            (not in the Windows build of this tool).\n"
    "                            The certificate's password comes from\n"
    "                            --sign-password-file FILE (its first line) or the\n"
    "                            environment variable DIASCOPE_SIGN_PASSWORD, never\n"
    "                            from the command line (default: none)\n"
    "      --fit WxH             shrink slides larger than W x H (e.g. 1920x1080 or\n"
    "                            3840x2160) to fit inside it, keeping their shape;\n"
    "                            smaller ones are never enlarged\n"
    "      --format FORMAT       auto, jpeg or bmp: store every converted picture\n"
    "                            in that format (default auto, the rule above)\n"
    "      --quality Q           JPEG quality of converted pictures, 1..100\n"
    "                            (default 90)\n"
    "  -j, --jobs N              pictures converted at a time, 1..64 (default: the\n"
    "                            number of processors)\n"
    "      --allow-extra         pack more than 100 slides (the player shows the\n"
    "                            first 100); refused without it\n"
    "  -q, --quiet               no progress or warnings, but for slides packed\n"
    "                            past the 100th\n"
    "  -h, --help                this text\n"
    "      --version             the version of this program\n"
    "\n"
    "preview draws what a packed FILE shows, with the player's own placement and\n"
    "effects, into DIR (default .): contact-sheet.png with every slide placed on a\n"
    "WxH screen (default 1920x1080), and slide-NN.gif with each slide's way in, a\n"
    "rest and its way out for the show's effect or the one given (a smooth show's\n"
    "frames 25 a second), PIXELS wide (default 640); with --effect all,\n"
    "effect-N-NAME.gif for each effect on the first slide (not in the Windows\n"
    "build). DIR is made when missing. Pictures are drawn N at a time (default:\n"
    "the number of processors), a line for each. The sheet labels each slide\n"
    "with its caption (a day taken as YYYY-MM-DD, texts read in code page N,\n"
    "default 1252). The pictures show every slide alone and with no caption or\n"
    "clock on it: portrait pairs, captions and the clock are drawn by the\n"
    "full-screen saver only.\n"
    "\n"
    "inspect lists a packed FILE's records, each slide's format, pixel size and\n"
    "stored size, and its name and address read in code page N (default 1252).\n"
    "\n"
    "msi builds, with msitools' wixl, a Windows Installer package (default SAVER.msi)\n"
    "that installs SAVER.exe for the whole machine as NAME.scr in the 64-bit system\n"
    "folder, NAME being its name read in code page N (default 1252), refused as the\n"
    "installer refuses it. It upgrades any earlier package of the same name. Its\n"
    "version is X.Y.Z, or 1.A.B derived from the saver's content (not in the Windows\n"
    "build).\n"
    "\n"
    "Exit status: 0 written (or listed); 1 an input cannot be read, a picture,\n"
    "the player, the output or the signing failed, or the packed file is damaged,\n"
    "and no file was written; 2 the command line or the show file is wrong\n"
    "(including an output that would replace an input or another program's file,\n"
    "and more than 100 slides without --allow-extra), and nothing was converted.\n";

// The command line's request: a saver's, and how much to say.
struct PackRequest : SaverRequest {
  // Silences progress, ordinary warnings and the closing line. The notice about slides past the
  // player's limit is printed regardless, and so are errors.
  bool quiet = false;
};

// The build puts the Windows packer beside the player, the native one in a
// tree of its own beside the Windows build; installed, the native one is in
// bin/ and the player in lib/diascope/ beside it.
std::string DefaultPlayerPath(const char* argv0) {
  // Works from the running program's own path, falling back on argv[0] when the system does not
  // give it. The result is a default: ParseArguments stores it before reading options, so -p or a
  // show file can replace it.
  std::string self = ModuleFileNameUtf8();
  if (self.empty()) self = argv0;
#ifdef _WIN32
  // Either separator may end the folder. C:\Tools\diascope-pack.exe gives C:\Tools\diascope.exe,
  // and a bare program name gives the current folder.
  const size_t slash = self.find_last_of("\\/");
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "\\diascope.exe";
#else
  const size_t slash = self.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
  const std::string built = dir + "/../win64/diascope.exe";
  // From /usr/bin/diascope-pack this looks for /usr/bin/../win64/diascope.exe and, when that is no
  // file, returns /usr/bin/../lib/diascope/diascope.exe. The second path is returned without a
  // look, so a player absent from both places shows up later, when it is read.
  return KindOf(built) == PathKind::File ? built : dir + "/../lib/diascope/diascope.exe";
#endif
}

#ifdef _WIN32
// A constant rather than a macro, so that both branches of the conditions using it are compiled in
// either build.
constexpr bool kWindowsBuild = true;
#else
constexpr bool kWindowsBuild = false;
#endif

void PrintVersion() {
  Print(stdout, "diascope-pack %s (%s build)\n", DIASCOPE_VERSION, kWindowsBuild ? "Windows" : "native");
}

// Assembles the parts of the help that differ between the builds and fills the four placeholders
// of kUsage.
void PrintUsage() {
  const char* title_fit = "larger ones are shrunk (warning)";
  const char* code_page_input = kWindowsBuild ? "as Unicode" : "as UTF-8";
  const char* player_place = kWindowsBuild ? "beside this program"
                                           : "in ../win64 beside this program, else in\n"
                                             "                            ../lib/diascope, where the package installs it";
  // Kept in a named string because the pointer passed to Print has to stay valid during the call.
  // kFormatRule is spliced in as the end of the sentence, and the full stop follows it.
  const std::string conversions =
      std::string(kWindowsBuild
                      ? "Slides and the title may be JPEG, BMP, PNG, GIF (the first frame) or TIFF, or\n"
                        "HEIC, WebP or another kind this system has an imaging codec for. Each is\n"
                        "turned upright by its EXIF orientation (a JPEG's, TIFF's, PNG's or WebP's),\n"
                        "laid on black where transparent, and stored as a JPEG or a BMP:\n"
                      : "Slides and the title may be JPEG, BMP, PNG, GIF (the first frame), WebP, TIFF,\n"
                        "HEIC, AVIF or SVG. Each is turned upright by its EXIF orientation (a JPEG that\n"
                        "needs only that is turned without re-encoding where its size allows), converted\n"
                        "to sRGB with transparency on black, and stored as a JPEG or a BMP:\n") +
      kFormatRule +
      ".\n"
      "A JPEG or BMP that needs no change is stored byte for byte.\n";
  Print(stdout, kUsage, conversions.c_str(), player_place, title_fit, code_page_input);
}

// Unwraps a parsed option value, or throws the UsageError that main turns into exit status 2. The
// parsers return an empty optional for text they refuse: --transition 70 is outside 0..50, so the
// message names the option, what was expected and '70'.
template <typename T>
T Require(std::optional<T> value, const char* option, const std::string& text, ValueKind kind) {
  if (!value) throw UsageError(std::string(option) + ": " + Expected(kind) + "; not '" + text + "'");
  return *value;
}

// hardware_concurrency may return 0 when the number is unknown, which becomes 1; 128 processors
// become 64. The bounds are those that --jobs accepts.
int DefaultJobs() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 64u)); }

// Shared by packing, preview and inspect, so the three accept the same code pages and refuse
// others in the same words.
int RequireCodePage(const std::string& text) {
  return Require(ParseCodePage(text), "--codepage", text, ValueKind::CodePage);
}

// Options without a letter.
enum LongOption : int {
  // Numbered from 1000 to stay clear of the character codes that getopt_long returns for lettered
  // options. The error branch of ParseArguments depends on this too: it takes a code below 128 for
  // a letter.
  kOrder = 1000, kTransition, kSustain, kStrict, kSign, kSignPasswordFile, kFit, kFormat, kQuality, kForce,
  kAllowExtra, kCodePage, kVersion, kPlacement, kMonitors, kMotion, kRandomOrder, kPairs, kCaption, kCaptionCorner,
  kClock, kClockMonitors
};

// Judges by the name alone, in any letter case: SHOW.TOML counts, and the file is not opened.
bool IsShowFile(const std::string& path) {
  // Guards the subtraction below, which would wrap around for a shorter path.
  if (path.size() < 5) return false;
  std::string suffix = path.substr(path.size() - 5);
  // tolower is undefined for negative values, and a byte of a UTF-8 name can be negative as a
  // plain char.
  for (char& ch : suffix) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return suffix == ".toml";
}

// What the command line gave stays; the show file gives the rest.
void ApplyShowFile(ShowFile show, const std::set<int>& given, PackRequest& request) {
  // Empties a show file's field when the command line gave the same option. given holds the codes
  // getopt_long returned, so the code passed here has to be the one in kOptions. Resetting is
  // harmless to the caller because show was taken by value.
  const auto keep = [&](int option, auto& value) {
    if (given.count(option)) value.reset();
  };
  // A setting that both the command line and the show file can give needs its line here; without
  // one the file's value would still reach the request. With -e zoom and an effect in the file,
  // for example, the file's effect is emptied and zoom stays.
  keep('o', show.output);
  keep('p', show.player);
  keep('n', show.name);
  keep('t', show.title);
  keep('u', show.url);
  keep('k', show.web_jump_key);
  keep('e', show.effect);
  keep('s', show.scaling);
  keep(kOrder, show.order);
  keep(kTransition, show.transition);
  keep(kSustain, show.sustain);
  keep(kCodePage, show.code_page);
  // A flag counts as given by its presence, so this and --pairs also set aside what the file says.
  keep(kAllowExtra, show.allow_extra);
  keep(kPlacement, show.placement);
  keep(kMonitors, show.monitors);
  keep(kMotion, show.motion);
  keep(kRandomOrder, show.random_order);
  keep(kPairs, show.pairs);
  keep(kCaption, show.caption);
  keep(kCaptionCorner, show.caption_corner);
  keep(kClock, show.clock);
  keep(kClockMonitors, show.clock_monitors);
  // These three are the show-wide conversion settings, emptied one by one: --quality alone leaves
  // the file's fit and format in force.
  keep(kFit, show.convert.fit);
  keep(kFormat, show.convert.format);
  keep(kQuality, show.convert.quality);
  // The two-argument overload, not a recursion. It sees just the fields that the command line left
  // open.
  ApplyShowFile(show, request);
}

// Builds the request in layers: the defaults, then the options in the order given, then the show
// file or the slide paths. What depends on several of these is checked last. Mistakes are thrown
// as UsageError, before any picture is converted.
PackRequest ParseArguments(int argc, char** argv) {
  // The last column is the code returned for the option, a letter where a short form exists. The
  // names serve a second time below, to suggest the nearest one for a mistyped option; the null
  // entry ends both uses.
  static const option kOptions[] = {
      {"output", required_argument, nullptr, 'o'},  {"player", required_argument, nullptr, 'p'},
      {"name", required_argument, nullptr, 'n'},    {"title", required_argument, nullptr, 't'},
      {"url", required_argument, nullptr, 'u'},     {"web-jump-key", required_argument, nullptr, 'k'},
      {"effect", required_argument, nullptr, 'e'},  {"scaling", required_argument, nullptr, 's'},
      {"order", required_argument, nullptr, kOrder}, {"transition", required_argument, nullptr, kTransition},
      {"sustain", required_argument, nullptr, kSustain}, {"strict", no_argument, nullptr, kStrict},
      {"sign", required_argument, nullptr, kSign}, {"sign-password-file", required_argument, nullptr, kSignPasswordFile},
      {"fit", required_argument, nullptr, kFit},   {"format", required_argument, nullptr, kFormat},
      {"quality", required_argument, nullptr, kQuality}, {"jobs", required_argument, nullptr, 'j'},
      {"quiet", no_argument, nullptr, 'q'},         {"force", no_argument, nullptr, kForce},
      {"allow-extra", no_argument, nullptr, kAllowExtra}, {"codepage", required_argument, nullptr, kCodePage},
      {"version", no_argument, nullptr, kVersion},
      {"placement", required_argument, nullptr, kPlacement},
      {"monitors", required_argument, nullptr, kMonitors},
      {"motion", required_argument, nullptr, kMotion},
      {"random-order", required_argument, nullptr, kRandomOrder},
      {"pairs", no_argument, nullptr, kPairs},
      {"caption", required_argument, nullptr, kCaption},
      {"caption-corner", required_argument, nullptr, kCaptionCorner},
      {"clock", required_argument, nullptr, kClock},
      {"clock-monitors", required_argument, nullptr, kClockMonitors},
      {"help", no_argument, nullptr, 'h'},          {nullptr, 0, nullptr, 0}};

  PackRequest request;
  // Assigned through the base type, so the defaults fill the saver's part and leave quiet as
  // initialized.
  static_cast<SaverRequest&>(request) = DefaultSaverRequest();
  // An alias into the request: the setters called through it below change the request itself.
  PayloadDefaults& d = request.content.defaults;
  request.player = DefaultPlayerPath(argv[0]);
  request.jobs = DefaultJobs();

  // Keeps getopt from printing its own messages; the default branch below reports the error
  // instead.
  opterr = 0;
  int c;
  std::set<int> given;
  // The leading + ends option reading at the first argument that is not an option. Options
  // therefore have to stand before the slides: in "-o a.exe one.jpg -q" the last argument is taken
  // as a slide path. A colon marks a letter that needs a value.
  while ((c = getopt_long(argc, argv, "+o:p:n:t:u:k:e:s:j:qh", kOptions, nullptr)) != -1) {
    // optarg is null for options without a value.
    const std::string value = optarg ? optarg : "";
    // Remembered for ApplyShowFile, which needs to know what was given rather than its value: an
    // option set to its own default still wins over the show file. When an option is repeated, the
    // later value replaces the earlier one.
    given.insert(c);
    switch (c) {
      case 'o': request.output = value; break;
      case 'p': request.player = value; break;
      case 'n': request.content.name = value; break;
      case 't': request.title_path = value; break;
      case 'u': request.content.web_address = value; break;
      case 'k': d.SetWebJumpKey(Require(ParseKey(value), "--web-jump-key", value, ValueKind::Key)); break;
      case 'e': d.SetEffect(Require(ParseEffect(value), "--effect", value, ValueKind::Effect)); break;
      case 's': d.SetScaling(Require(ParseScaling(value), "--scaling", value, ValueKind::Scaling)); break;
      case kOrder: d.SetOrder(Require(ParseOrder(value), "--order", value, ValueKind::Order)); break;
      case kTransition:
        d.SetTransitionTime(Require(ParseIntInRange(value, 0, 50), "--transition", value, ValueKind::Transition));
        break;
      case kSustain:
        d.SetSustainTime(Require(ParseIntInRange(value, 1, 60), "--sustain", value, ValueKind::Sustain));
        break;
      case kPlacement:
        // Reached through show_options, which has to be present already from DefaultSaverRequest;
        // the same holds for the other show options below.
        request.content.show_options->placement =
            Require(ParsePlacement(value), "--placement", value, ValueKind::Placement);
        break;
      case kMonitors:
        request.content.show_options->monitors =
            Require(ParseMonitorMode(value), "--monitors", value, ValueKind::Monitors);
        break;
      case kMotion:
        request.content.show_options->motion = Require(ParseMotion(value), "--motion", value, ValueKind::Motion);
        break;
      case kRandomOrder:
        request.content.show_options->random_order =
            Require(ParseRandomOrder(value), "--random-order", value, ValueKind::RandomOrder);
        break;
      case kCaption:
        request.content.show_options->caption =
            Require(ParseCaptionSource(value), "--caption", value, ValueKind::Caption);
        break;
      case kCaptionCorner:
        request.content.show_options->caption_corner =
            Require(ParseCaptionCorner(value), "--caption-corner", value, ValueKind::CaptionCorner);
        break;
      case kClock:
        request.content.show_options->clock = Require(ParseClockFace(value), "--clock", value, ValueKind::Clock);
        break;
      case kClockMonitors:
        request.content.show_options->clock_monitors =
            Require(ParseClockMonitors(value), "--clock-monitors", value, ValueKind::ClockMonitors);
        break;
      case kStrict: request.strict = true; break;
      case kSign: request.sign_pkcs12 = value; break;
      case kSignPasswordFile: request.sign_password_file = value; break;
      case kFit: {
        // Both sides come from one text: 1920x1080 sets the width to 1920 and the height to 1080,
        // and a refused text leaves neither changed.
        const auto fit = Require(ParseFit(value), "--fit", value, ValueKind::Fit);
        request.convert.fit_width = fit.first;
        request.convert.fit_height = fit.second;
        break;
      }
      case kFormat:
        request.convert.format = Require(ParseSlideFormat(value), "--format", value, ValueKind::Format);
        break;
      case kQuality:
        request.convert.jpeg_quality = Require(ParseIntInRange(value, 1, 100), "--quality", value, ValueKind::Quality);
        break;
      case 'j': request.jobs = Require(ParseIntInRange(value, 1, 64), "--jobs", value, ValueKind::Jobs); break;
      case kForce: request.force = true; break;
      case kAllowExtra: request.allow_extra = true; break;
      case kPairs: request.content.show_options->portrait_pairs = true; break;
      case kCodePage: request.code_page = RequireCodePage(value); break;
      // Exits while options are still being read, so mistakes further along the line go
      // unreported, while one before it has already been thrown. The same goes for --help.
      case kVersion: PrintVersion(); std::exit(0);
      case 'q': request.quiet = true; break;
      case 'h': PrintUsage(); std::exit(0);
      default: {
        // optopt holds the letter of an unknown short option or of one that lacks its value. A
        // long option with a letter is named by that letter too: --output at the end of the line
        // is reported as -o. An unknown long name leaves 0, and the codes from 1000 up fail the
        // second test, so both go on to the message below.
        if (optopt > 0 && optopt < 128) throw UsageError(std::string("unknown or incomplete option -") + char(optopt));
        // getopt_long has already stepped past the argument it refused, hence the one before
        // optind.
        const std::string given_option = argv[optind - 1];
        std::vector<std::string> names;
        for (const option* o = kOptions; o->name; ++o) names.push_back(std::string("--") + o->name);
        // Anything from the = on is cut off first, so for --formt=bmp it is --formt that is
        // compared with the known names.
        const std::string nearest = NearestName(given_option.substr(0, given_option.find('=')), names);
        throw UsageError("unknown or incomplete option " + given_option +
                         (nearest.empty() ? "" : "; did you mean " + nearest + "?"));
      }
    }
  }
  // Everything from optind on is a path, since option reading stopped there.
  std::vector<std::string> paths(argv + optind, argv + argc);
  // A show file has to stand alone. Beside another path a .toml name is treated as a slide like
  // the rest.
  if (paths.size() == 1 && IsShowFile(paths[0])) {
    ApplyShowFile(LoadShowFile(paths[0]), given, request);
    request.show_file = paths[0];
  } else {
    // Done after the loop, so each slide gets a copy of the final fit, format and quality,
    // whatever the order of the options.
    for (const std::string& path : paths) request.slides.push_back({path, request.convert});
  }
  // These checks come after the show file has been applied, because it may supply the output and
  // the slides.
  if (request.output.empty()) throw UsageError("no output file given (-o FILE)");
  if (request.slides.empty()) throw UsageError("no slides given");
  if (request.sign_password_file && !request.sign_pkcs12) throw UsageError("--sign-password-file without --sign");
  // Refused here rather than when signing, so that the author does not wait for a whole conversion
  // first.
  if (request.sign_pkcs12 && !SigningAvailable()) {
    throw UsageError("--sign is not available in the Windows build of diascope-pack; sign with the native one, "
                     "or sign the written file with your own signing tool");
  }
  return request;
}

// For warnings about the request as a whole; those about one picture are printed by
// Progress::Done.
void Warn(const PackRequest& request, const std::string& text) {
  if (!request.quiet) Print(stderr, "diascope-pack: warning: %s\n", text.c_str());
}

// Progress on a terminal is one bar, redrawn; elsewhere a line per picture.
class Progress {
 public:
  // Tests stderr, where the progress goes, so redirecting stdout does not change its form. With
  // --quiet the terminal is not asked about at all.
  explicit Progress(const PackRequest& request)
      : quiet_(request.quiet), terminal_(!request.quiet && ::isatty(STDERR_FILENO)) {}

  // Prints one finished picture. Calls have to come in slide order, since index + 1 is shown as
  // the number done. The old bar is cleared first and a new one drawn last, which keeps the bar
  // below the lines about pictures.
  void Done(size_t index, size_t total, const std::string& path, const PreparedSlide& slide) {
    if (quiet_) return;
    Clear();
    for (const std::string& warning : slide.warnings) {
      Print(stderr, "diascope-pack: warning: %s\n", warning.c_str());
    }
    if (terminal_) {
      // On a terminal a picture stored unchanged gets no line of its own; the bar moving on is
      // enough.
      if (!slide.change.empty()) Print(stderr, "%s: %s\n", path.c_str(), slide.change.c_str());
      constexpr size_t kWidth = 30;
      // Whole cells, rounded down: the fifth of 20 pictures has index 4, so 5 * 30 / 20 gives 7
      // filled and 23 blank. The last picture gives exactly 30, so the subtraction for the blanks
      // does not wrap below zero.
      const size_t filled = (index + 1) * kWidth / total;
      Print(stderr, "[%s%s] %zu/%zu", std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(),
                   index + 1, total);
      // The bar was printed without a newline, so the cursor still stands on its line until Clear
      // wipes it.
      shown_ = true;
    } else {
      Print(stderr, "[%zu/%zu] %s: %s\n", index + 1, total, path.c_str(),
                   slide.change.empty() ? "stored as it is" : slide.change.c_str());
    }
    std::fflush(stderr);
  }

  // Ends the bar's line before other output.
  void Clear() {
    // Goes back to the start of the line and erases to its end. Nothing is written when no bar is
    // up, which keeps the escape codes out of redirected output.
    if (shown_) WriteText(stderr, "\r\033[K");
    shown_ = false;
  }

 private:
  bool quiet_;
  bool terminal_;
  // True while a bar stands on the cursor's line, thus on a terminal alone.
  bool shown_ = false;
};

// The packing command from arguments to written file. Reading the arguments, building the saver
// and making the package throw on failure, and main turns that into the message and the exit
// status.
int Pack(int argc, char** argv) {
  PackRequest request = ParseArguments(argc, argv);
  // Covers the case where the extra slides were allowed on purpose.
  if (request.slides.size() > kMaxSlides && request.allow_extra) {
    // Said even with --quiet: the viewer never sees these.
    Print(stderr, "diascope-pack: warning: %zu slides packed; the player shows only the first %zu\n",
                 request.slides.size(), kMaxSlides);
  }
  SaverBuildEvents events;
  // Both callbacks refer to locals of this function, so they may be called during BuildSaverFile
  // but not kept beyond it.
  events.warn = [&](const std::string& text) { Warn(request, text); };
  Progress progress(request);
  events.prepared = [&](size_t index, size_t total, const std::string& path, const PreparedSlide& slide) {
    progress.Done(index, total, path, slide);
  };
  SaverBuilt built;
  try {
    built = BuildSaverFile(request, events);
  } catch (...) {
    // Wipes the bar before the exception goes on, so that the message main prints starts on a line
    // of its own.
    progress.Clear();
    throw;
  }
  progress.Clear();
  if (!request.quiet) {
    // On stderr with the progress, leaving stdout empty when packing. The cast matches %llu
    // whatever integer type the count has.
    Print(stderr, "wrote %s: %zu slide%s, %llu bytes of payload\n", request.output.c_str(), request.slides.size(),
          request.slides.size() == 1 ? "" : "s", (unsigned long long)built.payload_bytes);
  }
  if (request.msi) {
    // Made from the output just written, so it has to come after BuildSaverFile. The --force and
    // --codepage settings apply to the package as well.
    WriteShowPackage(ShowPackageRequest(request.output, *request.msi, request.code_page, request.force), request.quiet);
  }
  return 0;
}

// A packed file's records, or the reason it is not one, in the words both
// inspect and preview use.
PayloadInfo ReadPackedFile(const std::string& path) {
  // Exceptions cover what cannot be read as a packed file at all. Damage found inside a payload
  // comes back in the result's error field instead, and the two callers treat it differently.
  try {
    return InspectPayload(ReadFileBytes(path));
  } catch (const std::runtime_error& e) {
    const std::string why = e.what();
    // rfind with position 0 tests whether the message begins with "cannot ". Such a message passes
    // unchanged; any other gets the path in front, so that the author sees which file is meant.
    throw std::runtime_error(why.rfind("cannot ", 0) == 0 ? why : path + ": " + why);
  }
}

// One wording for both commands: Preview throws it, Inspect prints it after its listing.
std::string DamageMessage(const std::string& path, const PayloadInfo& info) {
  return path + ": damaged payload: " + info.error;
}

// Reads its own arguments from the third on, after the program's name and the word preview. Unlike
// packing, it takes options before or after the file. The file is checked for damage before the
// folder is made or anything drawn.
int Preview(int argc, char** argv) {
  // Asked first, so a build that cannot draw says so whatever else is on the line.
  if (!PreviewAvailable()) throw UsageError("preview needs the native build of diascope-pack");
  PreviewOptions options;
  options.jobs = DefaultJobs();
  std::string directory = ".";
  std::string packed;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that stands last without its value matches none of the branches that need one and
    // ends in the error at the bottom.
    const bool has_value = i + 1 < argc;
    if ((arg == "-o" || arg == "--output") && has_value) {
      directory = argv[++i];
    } else if (arg == "--screen" && has_value) {
      const std::string value = argv[++i];
      // A screen is written like a fit, so the same parser and error text serve: 1280x720 gives a
      // width of 1280 and a height of 720.
      const auto size = Require(ParseFit(value), "--screen", value, ValueKind::Fit);
      options.screen_width = size.first;
      options.screen_height = size.second;
    } else if (arg == "--width" && has_value) {
      const std::string value = argv[++i];
      const auto width = ParseIntInRange(value, 16, 3840);
      // Worded here instead of through Require, because the message states this command's own
      // range.
      if (!width) throw UsageError("--width: expected a whole number of pixels from 16 to 3840; not '" + value + "'");
      options.animation_width = *width;
    } else if ((arg == "-j" || arg == "--jobs") && has_value) {
      const std::string value = argv[++i];
      options.jobs = Require(ParseIntInRange(value, 1, 64), "--jobs", value, ValueKind::Jobs);
    } else if (arg == "--codepage" && has_value) {
      options.code_page = RequireCodePage(argv[++i]);
    } else if (arg == "--effect" && has_value) {
      const std::string value = argv[++i];
      // Three meanings share this field: 0 stands for all effects, -1 for the show's own way and 1
      // up to 10 for a single effect. ParseEffect gives 0 for random, which would read as all, so
      // the next line moves it to -1: "all" ends as 0, "random" as -1 and "3" as 3.
      options.effect = value == "all" ? 0 : Require(ParseEffect(value), "--effect", value, ValueKind::Effect);
      // Takes the first argument without a dash as the file. A second one finds packed already
      // filled and falls to the error below.
      if (options.effect == 0 && value != "all") options.effect = -1;  // "random": the show's own way
    } else if (packed.empty() && !arg.empty() && arg[0] != '-') {
      packed = arg;
    } else {
      throw UsageError("unknown or incomplete preview option " + arg);
    }
  }
  if (packed.empty()) throw UsageError("preview takes a packed file");
  // Damage is found before anything is drawn, and named as inspect names it.
  const PayloadInfo info = ReadPackedFile(packed);
  // Thrown, since pictures drawn from a damaged payload would not show what was packed.
  if (!info.error.empty()) throw std::runtime_error(DamageMessage(packed, info));
  if (!directory.empty() && directory != ".") {
    // MakeParentFolders makes the folders above a file, so it is handed the name of a file inside
    // the wanted folder. For out/a this gives out/a/contact-sheet.png, and both out and out/a get
    // made.
    if (KindOf(directory) != PathKind::Folder) MakeParentFolders(directory + "/contact-sheet.png");
  }
  const auto progress = [](size_t done, size_t total, const std::string& what) {
    Print(stderr, "[%zu/%zu] %s drawn\n", done, total, what.c_str());
  };
  // The call is evaluated once, before the first pass of the loop, so the "wrote" lines come
  // together after the progress lines.
  for (const std::string& path : WriteShowPreview(packed, directory, options, progress)) {
    Print(stderr, "wrote %s\n", path.c_str());
  }
  return 0;
}

// Lists a packed file on stdout. What could be read is printed even if damage was found, and the
// damage decides the exit status at the end.
int Inspect(int argc, char** argv) {
  std::string path;
  int code_page = kDefaultCodePage;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--codepage" && i + 1 < argc) {
      code_page = RequireCodePage(argv[++i]);
    } else if (path.empty() && !arg.empty() && arg[0] != '-') {
      path = arg;
    } else {
      throw UsageError("unknown or incomplete inspect option " + arg);
    }
  }
  if (path.empty()) throw UsageError("inspect takes one packed file");
  const PayloadInfo info = ReadPackedFile(path);
  Print(stdout, "%s: %llu bytes, payload at %u\n", path.c_str(), (unsigned long long)info.file_size,
              info.payload_offset);
  // Said for a file without records and without an error; a damaged one is left to the message at
  // the end.
  if (info.records.empty() && info.error.empty()) Print(stdout, "no payload\n");
  for (const RecordInfo& r : info.records) {
    Print(stdout, "  %-14s type %u %-8s size %10u  stored %10u", r.role.c_str(), r.type, BlobTypeName(r.type), r.size,
                r.stored_size);
    // The record's text is in the packed code page and has to be converted for output. With
    // another --codepage than the one used for packing, letters outside ASCII may come out
    // differently.
    if (r.type == uint8_t(BlobType::String)) Print(stdout, "  \"%s\"", FromCodePage(r.text, code_page).c_str());
    // A width of 0 means there is no pixel size to show, as for a record that is not a picture.
    if (r.width > 0) Print(stdout, "  %d x %d pixels", r.width, r.height);
    if (!r.picture_error.empty()) Print(stdout, "  (the player cannot read it: %s)", r.picture_error.c_str());
    Print(stdout, "\n");
  }
  if (info.defaults) {
    const PayloadDefaults& d = *info.defaults;
    // Named as the player plays it: a classic one plays the smooth effects as Cut.
    const Motion motion = info.show_options ? info.show_options->motion : Motion::kClassic;
    // The stored numbers are tested against the tables before they index them, so an odd value in
    // a file cannot read past their ends. An effect beyond the motion's count is named cut, a
    // scaling of 4 or more top-left, and an order other than 0 random.
    Print(stdout, "defaults: effect %u (%s), scaling %u (%s), order %u (%s), transition %d tenths, sustain %d s, "
                "web-jump key %d",
                d.Effect(), d.Effect() < EffectCount(motion) ? kEffectNames[d.Effect()] : "cut", d.Scaling(),
                d.Scaling() < 4 ? kScalingNames[d.Scaling()] : "top-left", d.Order(),
                d.Order() == 0 ? "sequential" : "random", d.TransitionTime(), d.SustainTime(), d.WebJumpKey());
    const std::string key = KeyName(d.WebJumpKey());
    // The code was printed above without a line end; this adds the key's name when it has one and
    // closes the line.
    Print(stdout, "%s\n", key.empty() ? "" : (" (" + key + ")").c_str());
  }
  if (info.show_options) {
    const ShowOptions& o = *info.show_options;
    Print(stdout, "show options: placement %s, monitors %s, motion %s, random order %s, pairs %s",
          PlacementName(o.placement), MonitorModeName(o.monitors), MotionName(o.motion),
          RandomOrderName(o.random_order), o.portrait_pairs ? "on" : "off");
    // The corner and the monitors below are listed just when there is a caption or a clock for
    // them to apply to.
    if (o.caption != CaptionSource::kNone) {
      Print(stdout, ", caption %s in the %s corner", CaptionSourceName(o.caption), CaptionCornerName(o.caption_corner));
    }
    if (o.clock != ClockFace::kNone) {
      Print(stdout, ", clock %s on %s", ClockFaceName(o.clock),
            o.clock_monitors == ClockMonitors::kPrimary ? "the primary monitor" : "every monitor");
    }
    Print(stdout, "\n");
    // The options ask for captions but no list of them came with the payload, which is worth
    // telling apart from a show that wants none.
    if (o.caption != CaptionSource::kNone && !info.captions) {
      Print(stdout, "captions: none readable (the show plays without them)\n");
    }
    if (info.captions) {
      for (size_t i = 0; i < info.captions->size(); ++i) {
        const SlideCaption& c = (*info.captions)[i];
        if (c.kind == SlideCaption::Kind::kText) {
          // Slides are counted from 1. Those whose caption is neither a text nor a date get no
          // line, so the numbers may skip.
          Print(stdout, "  caption of slide %zu: \"%s\"\n", i + 1, FromCodePage(c.text, code_page).c_str());
        } else if (c.kind == SlideCaption::Kind::kDate) {
          Print(stdout, "  caption of slide %zu: taken %s\n", i + 1, IsoDayText(c.date).c_str());
        }
      }
    }
  } else if (!info.records.empty() && info.error.empty()) {
    // Names the settings that apply without the block. Not printed for a damaged payload, where
    // the block may simply not have been reached.
    Print(stdout,
          "no show options: placement classic, monitors primary, motion classic, random order classic, pairs off\n");
  }
  // Reported as a fact, not as damage: the exit status stays 0.
  if (info.trailing_bytes) Print(stdout, "%llu bytes after the payload\n", (unsigned long long)info.trailing_bytes);
  if (!info.error.empty()) {
    // Flushed first, so that the listing comes before the message when both streams go to the same
    // place.
    std::fflush(stdout);
    Print(stderr, "diascope-pack: %s\n", DamageMessage(path, info).c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace diascope

// Chooses the command and is the one place where exceptions become exit statuses: 2 for a
// UsageError, 1 for other failures. A command's own return value passes through, such as Inspect's
// 1 for a damaged file.
int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Every picture takes and gives back buffers of tens of megabytes; kept in
  // the heap they are reused, where fresh mappings would be faulted in anew
  // page by page for each picture.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  // How much free memory at the top of the heap is kept before it goes back to the system; 512 <<
  // 20 bytes still fit the int that mallopt takes.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  // One heap for every thread: a buffer one picture's thread gives back serves
  // the next picture on any thread, where a heap per thread would each keep
  // its own peak. Allocations are few and large, so sharing costs no time.
  mallopt(M_ARENA_MAX, 1);
#endif
  try {
    // Every argument as UTF-8, as the show files hold their text.
    std::vector<std::string> arguments = diascope::ProgramArguments(argc, argv);
    // Rebuilds an argv for code that expects one. The pointers lead into the strings above, so
    // arguments must neither change nor go away while a command runs.
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    // C promises a null pointer after the last argument, and getopt may rely on it.
    pointers.push_back(nullptr);
    argc = int(arguments.size());
    argv = pointers.data();
    // The command word counts in first place alone. Anything else goes to Pack, so an option
    // before the word, or a slide given as ./inspect, means packing.
    if (argc >= 2 && std::strcmp(argv[1], "inspect") == 0) return diascope::Inspect(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "preview") == 0) return diascope::Preview(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "msi") == 0) return diascope::MsiCommand(argc, argv);
    return diascope::Pack(argc, argv);
  } catch (const diascope::UsageError& e) {
    // UsageError derives from std::runtime_error, so this handler has to stand before the general
    // one, or mistakes in the request would end with status 1 and without the hint.
    diascope::Print(stderr, "diascope-pack: %s\n%s", e.what(), "Try 'diascope-pack --help'.\n");
    return 2;
  } catch (const std::exception& e) {
    diascope::Print(stderr, "diascope-pack: %s\n", e.what());
    return 1;
  }
}
