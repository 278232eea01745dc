// What a package's scripts do for its service: the service's account is
// made (with --service-user), the unit is made known to systemd but left
// disabled and stopped on installation, stopped and disabled on removal,
// forgotten on purge with the state and cache folders systemd made for it.
// Every step is taken only when its tool is there, and systemd is spoken to
// only when it runs (not in a container or a chroot); only an account that
// cannot be made fails the installation, since the service could not start.
#pragma once

#include <string>

namespace kvx::bundle {

// What the scripts name: the unit (NAME.service), the package's name, which
// its state and cache folders bear, and the sysusers.d file that makes its
// account ("" when systemd makes one for each start, or it runs as root).
struct ServiceNames {
  std::string unit;
  std::string name;
  std::string sysusers;
};

// Debian's maintainer scripts, through deb-systemd-helper and
// deb-systemd-invoke, as Debian asks (systemctl only to reload): shell
// commands for postinst, prerm and postrm, each testing "$1" itself.
std::string debServicePostinst(const ServiceNames& service);
std::string debServicePrerm(const ServiceNames& service);
std::string debServicePostrm(const ServiceNames& service);

// rpm's %post, %preun and %postun bodies, each testing $1 itself. rpm has
// no purge: an erased package's caches go, its state stays, as the data of
// rpm's other services does.
std::string rpmServicePost(const ServiceNames& service);
std::string rpmServicePreun(const ServiceNames& service);
std::string rpmServicePostun(const ServiceNames& service);

// A maintainer script made of script (a whole one, or "") and commands.
std::string scriptWith(const std::string& script, const std::string& commands);

}  // namespace kvx::bundle
