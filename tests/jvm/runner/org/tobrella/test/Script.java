package org.tobrella.test;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.tobrella.Native;

/**
 * The desktop program's play scripts (wait, tap, down, move, up, back, quit; design units), played
 * step for step the way the desktop's script player does, as touches in surface pixels.
 */
final class Script {
  private enum Kind { DOWN, MOVE, UP, BACK, QUIT, WAIT }

  private static final class Op {
    final Kind kind;
    final float x, y;
    final long steps;

    Op(Kind kind, float x, float y, long steps) {
      this.kind = kind;
      this.x = x;
      this.y = y;
      this.steps = steps;
    }
  }

  private final List<Op> ops = new ArrayList<>();

  static Script read(Path file) throws IOException {
    Script s = new Script();
    int lineNo = 0;
    for (String raw : Files.readAllLines(file, StandardCharsets.UTF_8)) {
      lineNo++;
      String line = raw;
      int hash = line.indexOf('#');
      if (hash >= 0) line = line.substring(0, hash);
      String[] t = line.trim().split("\\s+");
      if (t.length == 0 || t[0].isEmpty()) continue;
      switch (t[0]) {
        case "wait":
          long n = Math.round(Double.parseDouble(t[1]) * 60.0);
          if (n > 0) s.ops.add(new Op(Kind.WAIT, 0, 0, n));
          break;
        case "tap":
          s.ops.add(new Op(Kind.DOWN, Float.parseFloat(t[1]), Float.parseFloat(t[2]), 0));
          s.ops.add(new Op(Kind.WAIT, 0, 0, 1));
          s.ops.add(new Op(Kind.UP, Float.parseFloat(t[1]), Float.parseFloat(t[2]), 0));
          break;
        case "down":
        case "move":
        case "up":
          Kind k = t[0].equals("down") ? Kind.DOWN : t[0].equals("move") ? Kind.MOVE : Kind.UP;
          s.ops.add(new Op(k, Float.parseFloat(t[1]), Float.parseFloat(t[2]), 0));
          break;
        case "back":
          s.ops.add(new Op(Kind.BACK, 0, 0, 0));
          break;
        case "quit":
          s.ops.add(new Op(Kind.QUIT, 0, 0, 0));
          break;
        default:
          throw new IOException(file + ":" + lineNo + ": the JVM test plays no \"" + t[0] + "\"");
      }
    }
    return s;
  }

  Player player() {
    return new Player();
  }

  /** Feeds what is due before each step. */
  final class Player {
    private int pc = 0;
    private long waitLeft = 0;
    boolean quit = false;
    boolean pending = false;  // input was fed since the last step

    boolean finished() {
      return pc >= ops.size() && waitLeft == 0;
    }

    void beforeStep() {
      if (waitLeft > 0 && --waitLeft > 0) return;
      while (pc < ops.size()) {
        Op o = ops.get(pc++);
        switch (o.kind) {
          case WAIT:
            waitLeft = o.steps;
            return;
          case QUIT:
            quit = true;
            pc = ops.size();
            return;
          case BACK:
            Native.back();
            pending = true;
            break;
          default:
            int phase = o.kind == Kind.DOWN ? Native.TOUCH_DOWN : o.kind == Kind.MOVE ? Native.TOUCH_MOVE : Native.TOUCH_UP;
            // Design units (origin bottom-left) to the pixels of the test's 640 x 1136 surface
            // (origin top-left).
            Native.touch(0, phase, o.x, 1136f - o.y);
            pending = true;
        }
      }
    }
  }
}
