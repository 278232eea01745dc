// The default runtime holds what real applications reached where jdeps
// cannot see, shown with small applications on the machine's JDKs: the
// compiler Ant finds by a class name in a string, the debugging agent of a
// further launcher's -Xrunjdwp (as Maven's mvnDebug), and a TLS handshake
// with a P-256 key on 17, whose elliptic curves live in a module of their
// own. --check-run starts the application once against its runtime and
// fails the build, naming the module, where the jars give no trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/run_program.h"
#include "test_support/temp_dir.h"

namespace kvx::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const std::string kBundle = KVX_BUILD_DIR "/kvx-bundle";
const std::string kJdk17 = "/usr/lib/jvm/java-17-openjdk-amd64";
const std::string kJdk25 = "/usr/lib/jvm/temurin-25-jdk-amd64";

// "compile DIR": compiles a class with the compiler found by its name, as
// Ant's <javac> does. "tls KEYSTORE": a TLS server and client in one process,
// both with the keystore's key.
const char kAppJava[] = R"(import java.io.*;
import java.net.InetAddress;
import java.nio.file.*;
import java.security.KeyStore;
import javax.net.ssl.*;

public class App {
  public static void main(String[] args) throws Exception {
    for (int i = 0; i + 1 < args.length; i += 2) {
      if (args[i].equals("compile")) compile(args[i + 1]);
      if (args[i].equals("tls")) tls(args[i + 1]);
    }
    System.out.println("done");
  }

  static void compile(String dir) throws Exception {
    Class<?> javac = Class.forName("com.sun.tools.javac.Main");
    Path source = Paths.get(dir, "Made.java");
    Files.write(source, "public class Made {}".getBytes());
    Object status = javac.getMethod("compile", String[].class).invoke(null, (Object) new String[] {"-d", dir, source.toString()});
    System.out.println("javac " + status + " " + Files.exists(Paths.get(dir, "Made.class")));
    if (!Integer.valueOf(0).equals(status)) System.exit(3);
  }

  static void tls(String keystore) throws Exception {
    char[] password = "secret".toCharArray();
    KeyStore keys = KeyStore.getInstance("PKCS12");
    try (InputStream in = new FileInputStream(keystore)) { keys.load(in, password); }
    KeyManagerFactory km = KeyManagerFactory.getInstance(KeyManagerFactory.getDefaultAlgorithm());
    km.init(keys, password);
    TrustManagerFactory tm = TrustManagerFactory.getInstance(TrustManagerFactory.getDefaultAlgorithm());
    tm.init(keys);
    SSLContext context = SSLContext.getInstance("TLS");
    context.init(km.getKeyManagers(), tm.getTrustManagers(), null);
    InetAddress local = InetAddress.getLoopbackAddress();
    try (SSLServerSocket server = (SSLServerSocket) context.getServerSocketFactory().createServerSocket(0, 1, local)) {
      Thread serving = new Thread(() -> {
        try (SSLSocket socket = (SSLSocket) server.accept()) {
          socket.getOutputStream().write(42);
          socket.getOutputStream().flush();
          socket.getInputStream().read();
        } catch (IOException e) {
          e.printStackTrace();
        }
      });
      serving.start();
      try (SSLSocket client = (SSLSocket) context.getSocketFactory().createSocket(local, server.getLocalPort())) {
        client.startHandshake();
        int got = client.getInputStream().read();
        client.getOutputStream().write(1);
        client.getOutputStream().flush();
        System.out.println("tls " + got + " " + client.getSession().getCipherSuite());
      }
      serving.join();
    }
  }
}
)";

// The compiler's name is put together at run time: no jar shows it.
const char kHiddenJava[] = R"(public class Hidden {
  public static void main(String[] args) throws Exception {
    Class.forName(String.join(".", "com", "sun", "tools", "javac", "Main"));
  }
}
)";

ProgramResult run(const std::string& program, const Strings& args) {
  RunOptions options;
  options.env = {{"ASAN_OPTIONS", "detect_leaks=0:handle_segv=0"}, {"JAVA_HOME", std::nullopt},
                 {"JAVA_TOOL_OPTIONS", std::nullopt}, {"JDK_JAVA_OPTIONS", std::nullopt},
                 {"KESTROVEL_LOG", std::nullopt}, {"XDG_CONFIG_HOME", "/nonexistent"}};
  return runProgram(program, args, options);
}

// The class compiled for 17 into dir/input/NAME.jar; "" or what failed.
std::string makeJar(const std::string& jdk, const TempDir& dir, const std::string& name, const char* source) {
  writeFile(dir / ("src/" + name + ".java"), source);
  ProgramResult compiled = run(jdk + "/bin/javac", {"--release", "17", "-d", dir / "classes", dir / ("src/" + name + ".java")});
  if (compiled.status != 0) return "javac: " + compiled.err;
  fs::create_directories(dir / "input");
  ProgramResult packed = run(jdk + "/bin/jar", {"--create", "--file", dir / ("input/" + name + ".jar"), "--main-class",
                                                name, "-C", dir / "classes", "."});
  return packed.status == 0 ? "" : "jar: " + packed.err;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RuntimeReach, WhatTheApplicationReachesByNameIsInItsRuntimeAndTheCheckRunPasses) {
  if (!fs::exists(kJdk17 + "/bin/jlink")) GTEST_SKIP() << "no JDK 17 at " << kJdk17;
  TempDir dir;
  ASSERT_EQ(makeJar(kJdk17, dir, "App", kAppJava), "");
  std::string keystore = dir / "keys.p12";
  ProgramResult key = run(kJdk17 + "/bin/keytool",
                          {"-genkeypair", "-keyalg", "EC", "-groupname", "secp256r1", "-alias", "server", "-dname",
                           "CN=localhost", "-validity", "2", "-storetype", "PKCS12", "-keystore", keystore,
                           "-storepass", "secret", "-keypass", "secret"});
  ASSERT_EQ(key.status, 0) << key.err;
  writeFile(dir / "debug.properties", "java-options=-Xdebug -Xrunjdwp:transport=dt_socket,server=y,suspend=n,address=127.0.0.1:0\n");
  fs::create_directories(dir / "work");

  std::string work = dir / "work";
  ProgramResult made = run(kBundle, {"--jdk", kJdk17, "--type", "cli", "--name", "app", "--input", dir / "input",
                                     "--dest", dir / "dist", "--add-launcher", "debug=" + dir.path() + "/debug.properties",
                                     "--check-run", "compile " + work + " tls " + keystore});
  ASSERT_EQ(made.status, 0) << made.err;
  // One line says what was added and why.
  size_t line = made.err.find("kvx-bundle: added to the runtime: ");
  ASSERT_NE(line, std::string::npos) << made.err;
  std::string added = made.err.substr(line, made.err.find('\n', line) - line);
  EXPECT_TRUE(contains(added, "jdk.compiler (com.sun.tools.javac.Main named in a string in App.jar)")) << added;
  EXPECT_TRUE(contains(added, "jdk.crypto.ec (javax.net.ssl, TLS with elliptic curves in App.jar)")) << added;
  EXPECT_TRUE(contains(added, "jdk.jdwp.agent (-Xrunjdwp in the java-options of launcher debug)")) << added;
  // javac reads the class path's jars as zip file systems.
  EXPECT_TRUE(contains(added, "jdk.zipfs (jdk.compiler reads jars through it)")) << added;
  EXPECT_TRUE(fs::exists(work + "/Made.class")) << "the check run compiled nothing";
  EXPECT_FALSE(fs::exists(dir / "dist/app/.kvx-check-run"));

  fs::remove(work + "/Made.class");
  ProgramResult started = run(dir / "dist/app/bin/app", {"compile", work, "tls", keystore});
  ASSERT_EQ(started.status, 0) << started.out << started.err;
  EXPECT_TRUE(contains(started.out, "javac 0 true")) << started.out;
  EXPECT_TRUE(contains(started.out, "tls 42 TLS_")) << started.out;
  ProgramResult debugged = run(dir / "dist/app/bin/debug", {});
  ASSERT_EQ(debugged.status, 0) << debugged.err;
  EXPECT_TRUE(contains(debugged.out, "Listening for transport dt_socket at address: ")) << debugged.out;
  EXPECT_TRUE(contains(debugged.out, "done")) << debugged.out;
}

TEST(RuntimeReach, ACheckRunThatShowsAMissingModuleFailsTheBuildNamingItAndLeavesNothing) {
  if (!fs::exists(kJdk25 + "/bin/jlink")) GTEST_SKIP() << "no JDK 25 at " << kJdk25;
  TempDir dir;
  ASSERT_EQ(makeJar(kJdk25, dir, "Hidden", kHiddenJava), "");
  ProgramResult made = run(kBundle, {"--jdk", kJdk25, "--type", "cli", "--name", "hidden", "--input", dir / "input",
                                     "--dest", dir / "dist", "--check-run", ""});
  EXPECT_EQ(made.status, 2);
  EXPECT_TRUE(contains(made.err, "kvx-bundle: --check-run: the application's runtime lacks jdk.compiler (the start "
                                 "showed: Exception in thread \"main\" java.lang.ClassNotFoundException: "
                                 "com.sun.tools.javac.Main); add it with --add-modules jdk.compiler"))
      << made.err;
  EXPECT_FALSE(fs::exists(dir / "dist")) << "a failed build leaves its tree";
}

}  // namespace
}  // namespace kvx::test
