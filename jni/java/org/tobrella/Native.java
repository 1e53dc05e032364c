package org.tobrella;

/**
 * The game, as the phone's activity drives it (the activity loads the library first:
 * System.loadLibrary("tobrella_jni")). All calls come from one thread (the GL thread
 * that called create); see docs/android.md for where each one goes in an app.
 */
public final class Native {

  private Native() {}

  public static final int TOUCH_DOWN = 0;
  public static final int TOUCH_MOVE = 1;
  public static final int TOUCH_UP = 2;
  public static final int TOUCH_CANCEL = 3;

  /**
   * Starts the game on a surface of width x height pixels, with its files in assetsDir and its
   * settings in settingsDir ("" keeps them in memory). A running game is ended first.
   */
  public static native boolean create(int width, int height, String assetsDir, String settingsDir, int seed);

  /** One display frame, seconds after the last. Steps run, or -1 once the game has ended. */
  public static native int frame(double seconds);

  /** A finger in surface pixels, origin at the top-left. */
  public static native void touch(int id, int phase, float x, float y);

  public static native void back();

  public static native void pause();

  public static native void resume();

  public static native void destroy();
}
