package org.tobrella.test;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Predicate;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.tobrella.Native;
import org.tobrella.testhost.HostLog;

/**
 * Plays the game through libtobrella_jni.so the way a phone's activity does: Native.create, one
 * Native.frame per 1/60 s, touches fed from a play script. The host classes on the class path
 * record every call the game makes.
 *
 * <pre>
 *   GameRun walkthrough ASSETS SCRIPT ORDER EVENTS [activity-missing]   (ORDER "-": none)
 *   GameRun answers ASSETS SCRIPT
 *   GameRun missing-method ASSETS SCRIPT
 * </pre>
 *
 * Exits 0 when every check holds, 1 with the reasons otherwise.
 */
public final class GameRun {
  private static final int WIDTH = 640, HEIGHT = 1136;
  // Exactly one engine step a frame, as the desktop's headless runner does.
  private static final double STEP = 1.0 / 60.0;
  private static final String WAKE_UP_ORDER = "9,1,2,4,3,5,6,8,7";

  private static final List<String> failures = new ArrayList<>();
  private static String assets;

  public static void main(String[] args) throws IOException {
    System.loadLibrary("tobrella_jni");
    if (args.length < 3) usage();
    assets = args[1];
    Script script = Script.read(Paths.get(args[2]));
    switch (args[0]) {
      case "walkthrough":
        if (args.length < 5) usage();
        String order = args[3].equals("-") ? "" : args[3];
        walkthrough(script, order, Paths.get(args[4]), args.length > 5 && args[5].equals("activity-missing"));
        break;
      case "answers":
        answers(script);
        break;
      case "missing-method":
        missingMethod(script);
        break;
      default:
        usage();
    }
    if (!failures.isEmpty()) {
      for (String f : failures) System.out.println("FAILED: " + f);
      System.exit(1);
    }
    System.out.println("all checks passed");
  }

  private static void usage() {
    System.err.println("usage: GameRun walkthrough|answers|missing-method ASSETS SCRIPT [ORDER EVENTS [activity-missing]]");
    System.exit(2);
  }

  private static void check(boolean ok, String what) {
    if (!ok) failures.add(what);
  }

  // ---- playing -------------------------------------------------------------------------------

  /** Plays the script from a fresh start; false if the game ended or would not start. */
  private static boolean play(Script script) {
    if (!Native.create(WIDTH, HEIGHT, assets, "", 1)) {
      failures.add("Native.create failed");
      return false;
    }
    boolean running = true;
    Script.Player player = script.player();
    while (true) {
      player.beforeStep();
      if (player.quit || player.finished()) {
        // Input queued for this step is still delivered, as the desktop program does.
        if (player.pending && Native.frame(STEP) < 0) running = false;
        break;
      }
      player.pending = false;
      int steps = Native.frame(STEP);
      if (steps < 0) {
        running = false;
        break;
      }
      if (steps != 1) {
        failures.add("a frame of one step ran " + steps + " steps");
        break;
      }
    }
    Native.destroy();
    return running;
  }

  private static List<String> screenNames() {
    List<String> out = new ArrayList<>();
    for (HostLog.Call c : HostLog.calls())
      if (c.method.equals("Screen_View_Name")) out.add((String) c.args[0]);
    return out;
  }

  // ---- the walkthrough compared with the desktop's events file --------------------------------

  private static final Pattern HOST_EVENT =
      Pattern.compile("\"kind\":\"host\",\"method\":\"([^\"]*)\",\"args\":\\[(.*)\\],\"result\":(.*)\\}$");

  private static List<String> desktopCalls(Path events, Predicate<String> keep) throws IOException {
    List<String> out = new ArrayList<>();
    for (String line : Files.readAllLines(events, StandardCharsets.UTF_8)) {
      if (!line.contains("\"kind\":\"host\"")) continue;
      if (line.contains("\"missing\":true")) {
        failures.add("the desktop's host lacked a method: " + line);
        continue;
      }
      Matcher m = HOST_EVENT.matcher(line);
      if (!m.find()) {
        failures.add("unreadable host event: " + line);
        continue;
      }
      if (keep.test(m.group(1))) out.add(m.group(1) + " [" + m.group(2) + "] " + m.group(3));
    }
    return out;
  }

  private static final List<String> ACTIVITY_METHODS = List.of("Screen_View_Name", "Show_Level_call", "vibrate");

  private static void walkthrough(Script script, String order, Path events, boolean activityMissing)
      throws IOException {
    HostLog.reset();
    HostLog.answer("Show_Level_call", order);
    check(play(script), "the game ended during the walkthrough");

    Predicate<String> keep = m -> !activityMissing || !ACTIVITY_METHODS.contains(m);
    List<String> want = desktopCalls(events, keep);
    List<String> got = new ArrayList<>();
    for (HostLog.Call c : HostLog.calls()) got.add(c.json());
    int same = 0;
    while (same < want.size() && same < got.size() && want.get(same).equals(got.get(same))) same++;
    if (same == want.size() && same == got.size()) {
      System.out.println("host calls compared with the desktop's events file: " + same + ", all equal");
    } else {
      StringBuilder b = new StringBuilder("host calls differ from the desktop's at call " + (same + 1) + " of "
          + want.size() + " (Java made " + got.size() + "):");
      for (int i = Math.max(0, same - 3); i < Math.min(Math.max(want.size(), got.size()), same + 4); i++)
        b.append("\n  ").append(i == same ? "> " : "  ")
            .append(i < want.size() ? want.get(i) : "(none)").append("   |   ")
            .append(i < got.size() ? got.get(i) : "(none)");
      failures.add(b.toString());
    }
    if (activityMissing) {
      check(HostLog.calls().stream().noneMatch(c -> ACTIVITY_METHODS.contains(c.method)),
          "a method of the missing activity class was called");
      check(want.size() > 0, "no host calls to compare");
    } else {
      // The thumbnail on the map's first slot is the level the host's order puts there.
      String first = order.equals(WAKE_UP_ORDER) ? "WakeUp_View" : "BreakFast_View";
      check(screenNames().contains(first),
          "with the level order \"" + order + "\" the first slot did not start " + first + ": " + screenNames());
    }
  }

  // ---- answers, neutral values and exceptions ------------------------------------------------

  /** Whether the game asked for its icon ad with a real rectangle. */
  private static boolean iconShown() {
    for (HostLog.Call c : HostLog.calls())
      if (c.method.equals("showIconAd") && (Integer) c.args[2] > 0 && (Integer) c.args[3] > 0) return true;
    return false;
  }

  private static void answers(Script script) {
    // The icon ad shows only when the host says exactly "YES" and a banner of at least 21.
    Object[][] icon = {
        {"YES", "50", true},
        {"YES", "21", true},
        {"YES", " 30", true},
        {"YES", "20", false},
        {"YES", "abc", false},
        {"yes ", "50", false},
        {"yes", "50", false},
        {"NO", "50", false},
    };
    for (Object[] row : icon) {
      HostLog.reset();
      HostLog.answer("Show_Level_call", WAKE_UP_ORDER);
      HostLog.answer("isIconLoaded", row[0]);
      HostLog.answer("bannerHeight", row[1]);
      check(play(script), "the game ended with isIconLoaded \"" + row[0] + "\"");
      check(iconShown() == (Boolean) row[2], "isIconLoaded \"" + row[0] + "\", bannerHeight \"" + row[1]
          + "\": icon ad " + (iconShown() ? "shown" : "not shown"));
      check(HostLog.count("isIconLoaded") > 0, "isIconLoaded was never asked");
    }

    // A host method that throws, or a String answer that is null: the game goes on with the
    // neutral value (here: no level order, so the default one; no icon ad).
    String[][] faults = {
        {"throw", "Show_Level_call"},
        {"null", "Show_Level_call"},
        {"throw", "isIconLoaded"},
        {"null", "isIconLoaded"},
        {"throw", "bannerHeight"},
        {"null", "bannerHeight"},
        {"throw", "Screen_View_Name"},
        {"throw", "showIconAd"},
    };
    for (String[] row : faults) {
      HostLog.reset();
      HostLog.answer("Show_Level_call", WAKE_UP_ORDER);
      HostLog.answer("isIconLoaded", "YES");
      HostLog.answer("bannerHeight", "50");
      if (row[0].equals("throw")) HostLog.makeThrow(row[1]);
      else HostLog.answerNull(row[1]);
      String what = row[1] + (row[0].equals("throw") ? " throwing" : " answering null");
      check(play(script), "the game ended with " + what);
      check(HostLog.count(row[1]) > 0, what + ": never called");
      String first = row[1].equals("Show_Level_call") ? "BreakFast_View" : "WakeUp_View";
      check(screenNames().contains(first), what + ": the first slot did not start " + first + ": " + screenNames());
      boolean iconExpected = !row[1].equals("isIconLoaded") && !row[1].equals("bannerHeight");
      check(iconShown() == iconExpected, what + ": icon ad " + (iconShown() ? "shown" : "not shown"));
    }
  }

  /** Run with a host activity that has no level-order method and a bannerHeight of another type. */
  private static void missingMethod(Script script) {
    HostLog.reset();
    HostLog.answer("Show_Level_call", WAKE_UP_ORDER);
    HostLog.answer("isIconLoaded", "YES");
    check(play(script), "the game ended with methods missing");
    check(HostLog.count("Show_Level_call") == 0 && HostLog.count("bannerHeight") == 0,
        "a missing method was called");
    check(HostLog.count("isIconLoaded") > 0, "isIconLoaded was never asked");
    check(screenNames().contains("BreakFast_View"),
        "without a level order the first slot did not start BreakFast_View: " + screenNames());
    check(!iconShown(), "the icon ad showed although the banner height is missing");
  }
}
