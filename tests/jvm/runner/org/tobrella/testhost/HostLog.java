package org.tobrella.testhost;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * What the test host classes were asked, in order, and what they answer. Each host method
 * records its call here and answers what the test set (by default what a host without ads
 * answers: "NO", "0", an empty level order, offline). A method can be made to throw.
 */
public final class HostLog {
  private HostLog() {}

  /** One call: the method, its arguments and the answer given (null for void). */
  public static final class Call {
    public final String method;
    public final Object[] args;
    public final Object result;

    Call(String method, Object[] args, Object result) {
      this.method = method;
      this.args = args;
      this.result = result;
    }

    /** The call as the desktop's events file writes it: method, JSON arguments, JSON result. */
    public String json() {
      StringBuilder b = new StringBuilder(method).append(" [");
      for (int i = 0; i < args.length; i++) b.append(i == 0 ? "" : ",").append(jsonValue(args[i]));
      return b.append("] ").append(jsonValue(result)).toString();
    }

    @Override
    public String toString() {
      return json();
    }
  }

  private static final List<Call> calls = new ArrayList<>();
  private static final Map<String, Object> answers = new HashMap<>();
  private static final Set<String> throwing = new HashSet<>();
  private static final Set<String> nullAnswers = new HashSet<>();

  /** Forgets the calls and sets the answers of a host without ads. */
  public static synchronized void reset() {
    calls.clear();
    answers.clear();
    throwing.clear();
    nullAnswers.clear();
    answers.put("Show_Level_call", "");
    answers.put("bannerHeight", "0");
    answers.put("isIconLoaded", "NO");
    answers.put("isConnectedToInternet", Boolean.FALSE);
  }

  static {
    reset();
  }

  public static synchronized void answer(String method, Object value) {
    answers.put(method, value);
    nullAnswers.remove(method);
  }

  /** The method answers null (a String method) from now on. */
  public static synchronized void answerNull(String method) {
    nullAnswers.add(method);
  }

  /** The method throws from now on (after its call is recorded). */
  public static synchronized void makeThrow(String method) {
    throwing.add(method);
  }

  public static synchronized List<Call> calls() {
    return new ArrayList<>(calls);
  }

  public static synchronized int count(String method) {
    int n = 0;
    for (Call c : calls) if (c.method.equals(method)) n++;
    return n;
  }

  /** The calls as lines of "method [args] result". */
  public static synchronized String describe() {
    StringBuilder b = new StringBuilder();
    for (Call c : calls) b.append(c.json()).append('\n');
    return b.toString();
  }

  /** The first argument of the last call, or null. */
  public static synchronized Object lastArgument() {
    if (calls.isEmpty() || calls.get(calls.size() - 1).args.length == 0) return null;
    return calls.get(calls.size() - 1).args[0];
  }

  /** Called by every host method. */
  public static synchronized Object call(String method, Object... args) {
    Object result = nullAnswers.contains(method) ? null : answers.get(method);
    calls.add(new Call(method, args, result));
    if (throwing.contains(method)) throw new IllegalStateException("the test host's " + method + " fails");
    return result;
  }

  static String jsonValue(Object v) {
    if (v == null) return "null";
    if (v instanceof String) {
      StringBuilder b = new StringBuilder("\"");
      for (char c : ((String) v).toCharArray()) {
        if (c == '"' || c == '\\') b.append('\\');
        b.append(c);
      }
      return b.append('"').toString();
    }
    return v.toString();
  }
}
